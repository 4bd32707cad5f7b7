// SPDX-License-Identifier: GPL-3.0-or-later
// Fetching an answer from a quote server, with new attempts after passing transport trouble.
#include "core/base/messageboxes.h"
#include "core/engine/downloader.h"
#include "core/net/httpsession.h"
#include "core/sources/quotesession.h"

#include <thread>

namespace tessaly {

void Downloader::Fatal(const std::string& text) {
    messages_.Show(text, kErrorCaption, MessageButtons::Ok, MessageIcon::Error);
    abort_ = true;
    if (fatalError_.empty())
        fatalError_ = text;
}

void Downloader::Pause(std::chrono::milliseconds pause) {
    if (pause_)
        pause_(pause);
    else
        std::this_thread::sleep_for(pause);
}

Downloader::Answer Downloader::Fetch(const std::string& base, std::string_view hostName,
                                     const QuoteRequest& request, bool retried) {
    Answer answer;
    if (base.empty()) {
        Fatal("No server is configured for this request (" + std::string(kEndpointsSection) + "/" +
              std::string(hostName) + " in the settings).");
        return answer;
    }
    std::unique_ptr<HttpSession> session = transport_.OpenSession(kUserAgent);
    std::chrono::milliseconds pause = kFirstRetryPause;
    for (int attempt = 1;; ++attempt) {
        std::string transient;
        answer.lines.clear();
        try {
            std::unique_ptr<HttpAnswer> reply = OpenQuoteRequest(*session, base, request);
            const int status = reply->Status();
            const std::string statusText =
                "The server answered with HTTP status " + std::to_string(status) + ".";
            if (status >= 400 && !retried) {
                answer.outcome = Outcome::Unusable;
            } else if (status == 404) {
                answer.outcome = Outcome::NotFound;
            } else if (status == 408 || status == 429 || status >= 500) {
                transient = statusText;
            } else if (status >= 400) {
                session->Close();
                Fatal(statusText);
                return answer;
            } else {
                std::string line;
                while (reply->ReadLine(line))
                    answer.lines.push_back(line);
                answer.outcome = Outcome::Read;
            }
        } catch (const HttpError& error) {
            if (!retried || !IsTransientHttpError(error)) {
                session->Close();
                answer.lines.clear();
                answer.outcome = Outcome::Failed;
                Fatal(error.what());
                return answer;
            }
            transient = error.what();
        }
        if (transient.empty()) {
            session->Close();
            return answer;
        }
        if (attempt >= kMaxAttempts) {
            session->Close();
            answer.lines.clear();
            answer.outcome = Outcome::Failed;
            Fatal(transient);
            return answer;
        }
        Pause(pause);
        pause *= 2;
    }
}

} // namespace tessaly
