// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/sourcefetch.h"

#include "core/net/retryafter.h"

namespace tessaly {

namespace {

SourceErrorKind KindOfFailure(const HttpError& error) {
    // The fine-grained failure is tried first; only Unknown goes on to the coarse kind below.
    switch (error.Failure()) {
    case HttpFailure::ResolveHost:
    case HttpFailure::Connect:
    case HttpFailure::Tls:
        return SourceErrorKind::Network;
    case HttpFailure::TimedOut:
    case HttpFailure::TimeLimit:
    case HttpFailure::Reset:
    case HttpFailure::Partial:
        return SourceErrorKind::Transient;
    case HttpFailure::TooLarge:
        // An answer beyond the size limit is read as a bad answer rather than a passing trouble.
        return SourceErrorKind::BadAnswer;
    case HttpFailure::Cancelled:
        return SourceErrorKind::Cancelled;
    case HttpFailure::Unknown:
        break;
    }
    // A transport that only tells the coarse kind.
    switch (error.Kind()) {
    case HttpErrorKind::TimedOut:
    case HttpErrorKind::ConnectionReset:
    case HttpErrorKind::InvalidAnswer:
        return SourceErrorKind::Transient;
    case HttpErrorKind::ConnectionRefused:
    case HttpErrorKind::Other:
        break;
    }
    // A refused connection, Other, and any coarse kind outside the listed ones count as Network
    // failures.
    return SourceErrorKind::Network;
}

// The error of a status that leaves nothing to read; nullopt for one whose body is read.
std::optional<SourceError> ErrorOfStatus(int status, const HttpAnswer& answer,
                                         std::chrono::system_clock::time_point now) {
    // 2xx, 400 (whose body carries the chart API's reason) and 0 go on to have their body read.
    if ((status >= 200 && status < 300) || status == 0 || status == 400)
        return std::nullopt;
    // Every other status starts as BadAnswer with its number, e.g. 302 gives "HTTP status 302",
    // and only the cases below change the kind.
    SourceError error{.kind = SourceErrorKind::BadAnswer,
                      .detail = "HTTP status " + std::to_string(status),
                      .status = status};
    // Retry-After is read for every failing status, not only for 429.
    if (const auto retryAfter = answer.Header("Retry-After"))
        error.retryAfter = ParseRetryAfter(*retryAfter, now);
    if (status == 404) {
        error.kind = SourceErrorKind::NotFound;
    } else if (status == 429) {
        error.kind = SourceErrorKind::RateLimited;
    } else if (status == 408 || status >= 500) {
        error.kind = SourceErrorKind::Transient;
    } else if (status == 401 || status == 403) {
        // The detail of a refusal replaces the plain status text, so the report says access was
        // refused.
        error.kind = SourceErrorKind::Network;
        error.detail = "access refused (HTTP " + std::to_string(status) + ")";
    }
    return error;
}

} // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
    // Only a mark at the very start is removed, and only once.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

SourceError SourceErrorOf(const HttpError& error) {
    // Falls back to what() when the transport gave no detail; the unreachable server, if any, is
    // passed on.
    return SourceError{.kind = KindOfFailure(error),
                       .detail = error.Detail().empty() ? std::string(error.what()) : error.Detail(),
                       .unreachable = error.Unreachable()};
}

Fetched<SourceReply> FetchReply(HttpSession& session, const HttpRequest& request,
                                std::chrono::system_clock::time_point now) {
    try {
        // Open throws HttpError on a transport failure, which is caught below; a failing status
        // returns before the body is read.
        const std::unique_ptr<HttpAnswer> answer = session.Open(request);
        const int status = answer->Status();
        if (auto error = ErrorOfStatus(status, *answer, now))
            return std::move(*error);
        std::string body = answer->ReadBody();
        // The owned body has its mark erased in place, by the same check WithoutByteOrderMark
        // makes on a view.
        if (body.starts_with("\xEF\xBB\xBF"))
            body.erase(0, 3);
        return SourceReply{status, std::move(body)};
    } catch (const HttpError& error) {
        // Only HttpError is turned into a SourceError; any other exception propagates to the
        // caller.
        return SourceErrorOf(error);
    }
}

} // namespace tessaly
