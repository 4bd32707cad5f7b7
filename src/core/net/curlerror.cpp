// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/curlerror.h"
#include "core/net/curllibrary.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace tessaly {

namespace {

// curl's own words for a code; only the number when curl cannot be loaded.
std::string CurlText(CURLcode code) {
    // The null check covers a curl library that could not be loaded.
    const CurlLibrary* curl = LoadCurl();
    return curl != nullptr ? curl->easyStrerror(code)
                           : "curl error " + std::to_string(static_cast<int>(code));
}

struct Told {
    HttpErrorKind kind = HttpErrorKind::Other;
    std::string text;
};

// The texts the old callers know, by what failed.
Told OldTextOf(CURLcode code) {
    // Any code not listed falls to Other, carrying curl's own words.
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return {HttpErrorKind::TimedOut, "The operation timed out"};
    case CURLE_COULDNT_CONNECT:
        return {HttpErrorKind::ConnectionRefused, "The connection with the server could not be established"};
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    // A partial file counts as a reset here, although FailureOf gives it its own Partial failure.
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return {HttpErrorKind::ConnectionReset, "The connection with the server was reset"};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
        return {HttpErrorKind::InvalidAnswer, "The server returned an invalid or unrecognized response"};
    default:
        return {HttpErrorKind::Other, CurlText(code)};
    }
}

// Consulted only for codes that FailureOf's switch does not name.
bool IsTlsFailure(CURLcode code) {
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

// "60 s", or milliseconds for a limit below a second.
std::string LimitText(std::chrono::milliseconds limit) {
    // 60000 gives "60 s" and 1500 gives "1500 ms"; 0 gives "0 s".
    if (limit.count() % 1000 == 0)
        return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

// The finer failure and its words.
std::pair<HttpFailure, std::string> FailureOf(const CurlOutcome& outcome, const std::string& curlText) {
    const std::string host = HostOf(outcome.url);
    switch (outcome.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {HttpFailure::ResolveHost, "could not resolve host " + host};
    case CURLE_COULDNT_CONNECT:
        return {HttpFailure::Connect, "could not connect to " + host};
    // curl's clock and ours differ slightly, so a time-out after at least 95% of the limit counts
    // as the total limit. With a 60 s limit, 57 s elapsed gives 1140 ≥ 1140. A zero limit never
    // counts this way.
    case CURLE_OPERATION_TIMEDOUT:
        // curl's clock and ours differ by a little; a time-out that late is the total limit.
        if (outcome.timeLimit.count() > 0 && outcome.elapsed * 20 >= outcome.timeLimit * 19)
            return {HttpFailure::TimeLimit,
                    "no complete answer within the time limit of " + LimitText(outcome.timeLimit)};
        // An earlier time-out is one of curl's shorter waits, not the total limit.
        return {HttpFailure::TimedOut, "timed out waiting for " + host};
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return {HttpFailure::Reset, "the connection to " + host + " was reset"};
    case CURLE_PARTIAL_FILE:
        return {HttpFailure::Partial, "the answer was cut off"};
    case CURLE_ABORTED_BY_CALLBACK:
        return {HttpFailure::Cancelled, "cancelled"};
    default:
        break;
    }
    // None of the TLS codes appears in the switch above, so each of them reaches this check.
    if (IsTlsFailure(outcome.code))
        return {HttpFailure::Tls, "TLS: " + curlText};
    return {HttpFailure::Unknown, curlText};
}

// Why the connect to a server failed, by the system's error of the connect.
std::string ConnectReason(int osErrno) {
    // Any other errno, zero included, gives the generic words.
    switch (osErrno) {
    case ECONNREFUSED:
        return "connection refused";
    case ETIMEDOUT:
        return "timed out connecting";
    case EHOSTUNREACH:
        return "no route to host";
    case ENETUNREACH:
        return "network unreachable";
    default:
        return "could not connect";
    }
}

// Why no conversation with the server could begin; nullopt when one did. A time-out counts only
// while curl was still looking the host up or connecting, which its words tell.
std::optional<std::string> UnreachableReason(const CurlOutcome& outcome) {
    // A null detail is read as empty, so neither prefix below matches it.
    const std::string_view detail = outcome.detail != nullptr ? outcome.detail : "";
    switch (outcome.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "host not found";
    case CURLE_COULDNT_CONNECT:
        return ConnectReason(outcome.osErrno);
    case CURLE_OPERATION_TIMEDOUT:
        // Only these two prefixes of curl's detail show a time-out before a conversation began;
        // any other wording gives nullopt.
        if (detail.starts_with("Resolving timed out"))
            return "timed out looking up the host";
        if (detail.starts_with("Connection timed out"))
            return "timed out connecting";
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The URL without its scheme, user and path: "user@host:8080" gives "host:8080".
std::string_view AuthorityOf(std::string_view url) {
    // With no scheme, the whole URL is taken as starting at the authority.
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    // Cut at the first path, query or fragment, so a '@' found after this is in the user part.
    url = url.substr(0, url.find_first_of("/?#"));
    if (const auto at = url.rfind('@'); at != std::string_view::npos)
        url.remove_prefix(at + 1);
    return url;
}

} // namespace

std::string ServerOf(std::string_view url) {
    const std::string host = HostOf(url);
    const std::string_view authority = AuthorityOf(url);
    const std::string_view rest = authority.substr(std::min(host.size(), authority.size()));
    if (rest.starts_with(':') && rest.size() > 1)
        return host + std::string(rest);
    return host + (url.starts_with("https:") ? ":443" : ":80");
}

std::string HostOf(std::string_view url) {
    url = AuthorityOf(url);
    // A bracketed literal keeps its brackets, so the colons inside it are not taken for a port.
    if (url.starts_with('['))
        return std::string(url.substr(0, url.find(']') + 1));
    // With no ':', find gives npos and the whole authority is the host.
    return std::string(url.substr(0, url.find(':')));
}

HttpError ErrorOf(const CurlOutcome& outcome) {
    Told told = OldTextOf(outcome.code);
    // An empty detail is treated the same as none, and curl's words are used instead.
    const bool hasDetail = outcome.detail != nullptr && *outcome.detail != '\0';
    const std::string curlText = hasDetail ? std::string(outcome.detail) : CurlText(outcome.code);
    // The old text gains the detail in parentheses, for example "The operation timed out
    // (Resolving timed out ...)".
    if (hasDetail)
        told.text += std::string(" (") + outcome.detail + ")";
    auto [failure, words] = FailureOf(outcome, curlText);
    HttpError error(told.kind, told.text, failure, std::move(words));
    // Set only when no conversation with the server began, naming the server with its port.
    if (auto reason = UnreachableReason(outcome))
        error.SetUnreachable({ServerOf(outcome.url), std::move(*reason)});
    return error;
}

HttpError TooLargeError(std::size_t limit) {
    // 2^20 = 1048576 bytes.
    constexpr std::size_t kMegabyte = std::size_t{1} << 20U;
    // 10485760 gives "10 MB" and 1000000 gives "1000000 bytes"; the old text below always gives
    // the limit in bytes.
    const std::string limitText =
        limit % kMegabyte == 0 ? std::to_string(limit / kMegabyte) + " MB" : std::to_string(limit) + " bytes";
    return HttpError(HttpErrorKind::InvalidAnswer,
                     "The server's answer is larger than " + std::to_string(limit) + " bytes",
                     HttpFailure::TooLarge, "the answer is larger than the limit of " + limitText);
}

} // namespace tessaly
