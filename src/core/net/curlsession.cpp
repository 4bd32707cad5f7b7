// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/curlsession.h"

#include "core/net/curlerror.h"
#include "core/net/curllibrary.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

namespace {

// The body as it arrives: kept for the answer, or handed to the request's receiver.
struct Body {
    std::string text;
    // The byte cap from Tighter, zero for none; received counts every byte accepted so far,
    // whether kept in text or handed on.
    std::size_t limit = 0;
    std::size_t received = 0;
    // Points at the request's receiver, which outlives the transfer; when that function is empty
    // the bytes go to text instead.
    const std::function<bool(std::string_view)>* receive = nullptr;
    bool tooLarge = false;
    bool refused = false; // the receiver gave the transfer up
};

// curl's write callback: each chunk is size*count bytes, and returning any other count makes curl
// end the transfer with a write error, which Open turns into TooLarge or Cancelled by the flags
// set here.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto* body = static_cast<Body*>(target);
    // Written as limit - received so no sum can overflow; received never passes limit. With limit
    // 100 and received 90, a 20-byte chunk is refused while a 10-byte one fills the cap exactly.
    if (body->limit != 0 && size * count > body->limit - body->received) {
        body->tooLarge = true;
        return 0; // curl gives the transfer up
    }
    body->received += size * count;
    // An empty std::function counts as no receiver, so the body is kept for the answer.
    if (body->receive == nullptr || !*body->receive) {
        body->text.append(data, size * count);
    } else if (!(*body->receive)(std::string_view(data, size * count))) {
        body->refused = true;
        return 0;
    }
    return size * count;
}

using HeaderMap = std::map<std::string, std::string>;

// Header names are stored and looked up in lower case, so Header("Retry-After") finds a stored
// "retry-after".
std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Strips leading blanks and tabs, and trailing CR, LF and blanks.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

// Keeps the headers of the last response; those of a redirect before it are dropped.
std::size_t StoreHeader(char* data, std::size_t size, std::size_t count, void* target) {
    auto* headers = static_cast<HeaderMap*>(target);
    const std::string_view line(data, size * count);
    // A status line starts each response, each redirect hop included, so clearing here leaves only
    // the last response's headers.
    if (line.starts_with("HTTP/")) {
        headers->clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        (*headers)[LowerCase(Trimmed(line.substr(0, colon)))] = std::string(Trimmed(line.substr(colon + 1)));
    }
    // Lines without a colon, such as the blank line after the headers, are skipped; a repeated
    // name keeps its last value. Returning the full count keeps the transfer going.
    return size * count;
}

// What curl's progress callback looks at: the caller's cancel and its count of the bytes.
struct Watch {
    const std::function<bool()>* cancelled = nullptr;
    const std::function<void(std::int64_t, std::int64_t)>* progress = nullptr;
    // An empty cancel function means this watch never cancels.
    bool Cancelled() const { return *cancelled && (*cancelled)(); }
};

// curl's transfer-info callback: download total, then download now; the upload counts are ignored.
// A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK.
int WatchTransfer(void* target, curl_off_t announced, curl_off_t received, curl_off_t, curl_off_t) {
    const auto* watch = static_cast<const Watch*>(target);
    // Called as (received, announced), the order HttpRequest's progress declares; announced is
    // zero while curl knows no length.
    if (*watch->progress)
        (*watch->progress)(received, announced);
    return watch->Cancelled() ? 1 : 0;
}

// How often a transfer that may be cancelled looks at its flag while the server is silent; curl
// itself calls the progress callback only about once a second then.
constexpr int kCancelCheckMs = 50;

// Runs the transfer of `easy` on `multi`, which keeps its connections for the session's next
// requests, and gives it up soon after `watch` says it is cancelled.
CURLcode Perform(const CurlLibrary& curl, CURLM* multi, CURL* easy, const Watch& watch) {
    // The easy handle joins the multi handle only for this transfer and leaves it at the end,
    // while the connections stay with multi.
    curl.multiAddHandle(multi, easy);
    CURLcode result = CURLE_OK;
    // running starts at 1 so multiPerform runs at least once; the loop ends when curl reports no
    // transfer running.
    for (int running = 1; running != 0;) {
        if (curl.multiPerform(multi, &running) != CURLM_OK) {
            // A failure of the multi handle has no per-transfer code, so it is reported as
            // CURLE_FAILED_INIT.
            result = CURLE_FAILED_INIT;
            break;
        }
        // Checked after each perform step, so a cancel takes effect within about kCancelCheckMs
        // even while the server is silent; the unfinished transfer is then removed.
        if (running != 0 && watch.Cancelled()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (running != 0)
            curl.multiPoll(multi, nullptr, 0, kCancelCheckMs, nullptr);
    }
    int queued = 0;
    // Drains every queued message; only the done message of this handle sets the result, and only
    // when the loop raised no code of its own, so a cancel or multi failure is not overwritten.
    while (const CURLMsg* message = curl.multiInfoRead(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy && result == CURLE_OK)
            result = message->data.result;
    }
    curl.multiRemoveHandle(multi, easy);
    return result;
}

// The tighter of two limits where zero means none.
template <typename Limit>
Limit Tighter(Limit a, Limit b) {
    // Limit{} is zero: Tighter(0, 5000) is 5000, Tighter(3000, 5000) is 3000, and Tighter(0, 0)
    // stays 0, no limit.
    if (a == Limit{})
        return b;
    return b == Limit{} ? a : std::min(a, b);
}

// Holds the whole body in memory; ReadLine and ReadBody share position_, so a caller may read some
// lines and then take the rest whole.
class BufferedAnswer final : public HttpAnswer {
public:
    BufferedAnswer(int status, std::string body, HeaderMap headers)
        : status_(status)
        , body_(std::move(body))
        , headers_(std::move(headers)) {}

    int Status() const override { return status_; }

    std::optional<std::string> Header(std::string_view name) const override {
        const auto found = headers_.find(LowerCase(name));
        return found == headers_.end() ? std::nullopt : std::optional(found->second);
    }

    std::string ReadBody() override {
        // At the start the body is moved out without a copy; after some lines only the unread tail
        // is copied.
        std::string rest = position_ == 0 ? std::move(body_) : body_.substr(position_);
        // body_ is cleared right after, so whatever position_ holds, the next ReadLine finds
        // position_ >= size and returns false.
        position_ = body_.size();
        body_.clear();
        return rest;
    }

    // A body ending in '\n' yields no extra empty line: after "a\nb\n" the third call finds
    // position_ at the size and returns false.
    bool ReadLine(std::string& line) override {
        if (position_ >= body_.size())
            return false;
        const auto end = body_.find('\n', position_);
        const std::size_t stop = end == std::string::npos ? body_.size() : end;
        line.assign(body_, position_, stop - position_);
        // Drops a trailing CR so CRLF lines come out like LF lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        position_ = end == std::string::npos ? body_.size() : end + 1;
        return true;
    }

private:
    int status_;
    std::string body_;
    HeaderMap headers_;
    std::size_t position_ = 0;
};

class CurlSession final : public HttpSession {
public:
    // curl_ is nullptr when libcurl cannot be loaded; handle_ and multi_ then stay nullptr and
    // each Open throws.
    CurlSession(const CurlLimits& limits, std::string_view userAgent)
        : limits_(limits)
        , userAgent_(userAgent)
        , curl_(LoadCurl())
        , handle_(curl_ != nullptr ? curl_->easyInit() : nullptr)
        , multi_(curl_ != nullptr ? curl_->multiInit() : nullptr) {}
    ~CurlSession() override { Close(); }
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    std::unique_ptr<HttpAnswer> OpenUrl(const std::string& url) override { return Open(HttpRequest{url}); }

    // Each Open reuses the one easy handle, so a session carries one request at a time; body,
    // headers, watch and error buffer live in this frame, and curl is pointed at them only for
    // this transfer.
    std::unique_ptr<HttpAnswer> Open(const HttpRequest& request) override {
        if (handle_ == nullptr || multi_ == nullptr)
            throw HttpError(HttpErrorKind::Other, "The internet session could not be opened");
        // Clears every option of the previous request, including pointers into its finished frame,
        // while the handle keeps its connections.
        curl_->easyReset(handle_);
        Body body;
        // Request and transport limits combine by Tighter: a request of 2000 ms under a transport
        // total of 10000 ms runs under 2000 ms.
        body.limit = Tighter(request.maxBodyBytes, limits_.maxBodyBytes);
        body.receive = &request.receive;
        HeaderMap headers;
        const std::chrono::milliseconds timeLimit = Tighter(request.timeLimit, limits_.totalTimeout);
        // Must outlive Perform, as curl reads the list during the transfer; its destructor frees
        // it when Open returns or throws.
        CurlHeaderList headerList(*curl_, request.headers);
        char detail[CURL_ERROR_SIZE] = {};
        SetCommonOptions(request.url, timeLimit);
        curl_->easySetopt(handle_, CURLOPT_HTTPHEADER, headerList.list);
        curl_->easySetopt(handle_, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_->easySetopt(handle_, CURLOPT_WRITEDATA, &body);
        curl_->easySetopt(handle_, CURLOPT_HEADERFUNCTION, StoreHeader);
        curl_->easySetopt(handle_, CURLOPT_HEADERDATA, &headers);
        const Watch watch{&request.cancelled, &request.progress};
        // Without a cancel or a progress function the progress callback stays off, curl's default
        // after the reset.
        if (request.cancelled || request.progress) {
            curl_->easySetopt(handle_, CURLOPT_XFERINFOFUNCTION, WatchTransfer);
            curl_->easySetopt(handle_, CURLOPT_XFERINFODATA, &watch);
            curl_->easySetopt(handle_, CURLOPT_NOPROGRESS, 0L);
        }
        curl_->easySetopt(handle_, CURLOPT_ERRORBUFFER, detail);
        const auto started = std::chrono::steady_clock::now();
        CURLcode code = Perform(*curl_, multi_, handle_, watch);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // The buffer and header list go out of scope with this call, so curl's pointers to them
        // are cleared before any throw.
        curl_->easySetopt(handle_, CURLOPT_ERRORBUFFER, nullptr);
        curl_->easySetopt(handle_, CURLOPT_HTTPHEADER, nullptr);
        // Checked first: the write callback stopped curl with a write error, and that curl code
        // would otherwise be reported.
        if (body.tooLarge)
            throw TooLargeError(body.limit);
        // A receiver that returned false also stopped curl with a write error; it is reported as
        // the abort a cancel gives.
        if (body.refused)
            code = CURLE_ABORTED_BY_CALLBACK;
        if (code != CURLE_OK) {
            long osErrno = 0;
            // The system's error of the last connect goes into the outcome for ErrorOf to use.
            curl_->easyGetinfo(handle_, CURLINFO_OS_ERRNO, &osErrno);
            throw ErrorOf(
                CurlOutcome{code, detail, request.url, timeLimit, elapsed, static_cast<int>(osErrno)});
        }
        // Reached only on success; a non-2xx status is no error here, the caller reads it from
        // Status().
        long status = 0;
        curl_->easyGetinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        return std::make_unique<BufferedAnswer>(static_cast<int>(status), std::move(body.text),
                                                std::move(headers));
    }

    // Pointers are set to null after cleanup, so a second call, such as the destructor's after an
    // explicit Close, frees nothing twice, and later Opens throw.
    void Close() override {
        if (handle_ != nullptr)
            curl_->easyCleanup(handle_);
        handle_ = nullptr;
        if (multi_ != nullptr)
            curl_->multiCleanup(multi_);
        multi_ = nullptr;
    }

private:
    // The request's headers as curl takes them, freed with the request.
    struct CurlHeaderList {
        CurlHeaderList(const CurlLibrary& library,
                       const std::vector<std::pair<std::string, std::string>>& headers)
            : curl(library) {
            for (const auto& [name, value] : headers) {
                std::string line = name;
                line.append(": ").append(value);
                // Each header becomes one "Name: value" line; curl_slist_append copies the text,
                // so the temporary string may go.
                list = curl.slistAppend(list, line.c_str());
            }
        }
        ~CurlHeaderList() { curl.slistFreeAll(list); }
        CurlHeaderList(const CurlHeaderList&) = delete;
        CurlHeaderList& operator=(const CurlHeaderList&) = delete;
        const CurlLibrary& curl;
        curl_slist* list = nullptr;
    };

    void SetCommonOptions(const std::string& url, std::chrono::milliseconds timeLimit) {
        curl_->easySetopt(handle_, CURLOPT_URL, url.c_str());
        curl_->easySetopt(handle_, CURLOPT_USERAGENT, userAgent_.c_str());
        // Keeps curl from using signals for its timeouts.
        curl_->easySetopt(handle_, CURLOPT_NOSIGNAL, 1L);
        // Redirects are followed up to 10 hops; StoreHeader keeps only the last hop's headers.
        curl_->easySetopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_->easySetopt(handle_, CURLOPT_MAXREDIRS, 10L);
        curl_->easySetopt(handle_, CURLOPT_CONNECTTIMEOUT_MS,
                          static_cast<long>(limits_.connectTimeout.count()));
        // With LOW_SPEED_TIME: a transfer below 1 byte per second for stallTimeout seconds (30 by
        // default) is ended as timed out.
        curl_->easySetopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_->easySetopt(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits_.stallTimeout.count()));
        // A zero timeLimit means no total limit to curl.
        curl_->easySetopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimit.count()));
    }

    CurlLimits limits_;
    std::string userAgent_;
    const CurlLibrary* curl_;
    CURL* handle_;
    CURLM* multi_;
};

} // namespace

CurlTransport::CurlTransport(CurlLimits limits)
    : limits_(limits) {}

// Each session gets its own copy of the limits and its own easy and multi handles.
std::unique_ptr<HttpSession> CurlTransport::OpenSession(std::string_view userAgent) {
    return std::make_unique<CurlSession>(limits_, userAgent);
}

} // namespace tessaly
