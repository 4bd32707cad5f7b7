// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the quote sources, with new attempts after passing troubles and the fallback source after
// that; and what the engine does when a request or a write fails.
#include "core/datafile/textfile.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadobserver.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace tessaly {

namespace {

// The troubles that may pass when asked again.
bool IsPassing(const SourceError& error) {
    return error.kind == SourceErrorKind::RateLimited || error.kind == SourceErrorKind::Transient;
}

// The troubles a second source may not have: everything but an unknown symbol and a stop.
bool MayFallBack(const SourceError& error) {
    return error.kind != SourceErrorKind::NotFound && error.kind != SourceErrorKind::Cancelled;
}

constexpr std::chrono::milliseconds kStopCheck{100};

} // namespace

bool Downloader::Stopping() const {
    return abort_ || (stopFlag_ != nullptr && stopFlag_->load());
}

void Downloader::Fatal(const std::string& text) {
    if (dialog_ != nullptr)
        dialog_->RunFailed(text);
    if (fatalError_.empty())
        fatalError_ = text;
}

void Downloader::Pause(std::chrono::milliseconds pause) {
    if (pause_) {
        pause_(pause);
        return;
    }
    const auto until = std::chrono::steady_clock::now() + pause;
    while (!Stopping() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min(kStopCheck, pause));
}

std::chrono::milliseconds Downloader::RetryPause(const SourceError& error, int attempt) {
    if (error.retryAfter)
        return std::min<std::chrono::milliseconds>(*error.retryAfter, kLongestRetryAfter);
    // Twice as long each time, plus up to half of that again so that many clients spread out.
    const std::chrono::milliseconds base = kFirstRetryPause * (1 << (attempt - 1));
    std::uniform_int_distribution<std::int64_t> spread(0, base.count() / 2);
    return base + std::chrono::milliseconds(spread(jitter_));
}

std::optional<SourceError>
Downloader::AskOne(QuoteSource& source, const std::function<std::optional<SourceError>(QuoteSource&)>& call) {
    for (int attempt = 1;; ++attempt) {
        if (Stopping())
            return SourceError{SourceErrorKind::Cancelled, {}, 0, std::nullopt};
        std::optional<SourceError> error = call(source);
        if (!error || error->kind == SourceErrorKind::NotFound)
            outcome_.source = source.Name();
        if (!error || !IsPassing(*error) || attempt >= kMaxAttempts)
            return error;
        Pause(RetryPause(*error, attempt));
    }
}

std::optional<SourceError>
Downloader::Ask(const std::function<std::optional<SourceError>(QuoteSource&)>& call) {
    std::optional<SourceError> error = AskOne(source_, call);
    if (error && fallback_ != nullptr && MayFallBack(*error))
        error = AskOne(*fallback_, call);
    if (error && error->kind != SourceErrorKind::NotFound)
        outcome_.error = *error;
    return error;
}

void Downloader::WriteFailed(const TextFile& file) {
    const int number = file.WriteError();
    outcome_.error = WriteError{file.Path().filename().string(), number};
    if (number == ENOSPC || number == EDQUOT) {
        diskFull_ = true;
        Fatal("The disk is full: " + file.Path().string() + " was left as it was and the download stopped.");
    }
}

} // namespace tessaly
