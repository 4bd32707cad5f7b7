// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httprequest.h"
#include "core/net/unreachableserver.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaly {

// What failed when a request could not be carried out. The first four are passing troubles that a
// new attempt may cure; the download engine retries them.
enum class HttpErrorKind {
    TimedOut,          // no connection or no data within the time allowed
    ConnectionReset,   // the connection broke while the answer was on its way
    ConnectionRefused, // the connection could not be established
    InvalidAnswer,     // the server's answer was not understood
    Other,             // anything else (unknown host, bad address, no server configured)
};

// What failed, finer than HttpErrorKind, for the quote sources that tell a network failure from a
// passing trouble and name the limit that ended a transfer.
enum class HttpFailure {
    Unknown,
    ResolveHost, // the host name is not known
    Connect,     // no connection to the server
    Tls,         // the secure connection could not be set up or checked
    TimedOut,    // no connection or no data within the time allowed
    TimeLimit,   // the request took longer than its total time limit
    TooLarge,    // the body grew beyond the size limit
    Reset,       // the connection broke while the answer was on its way
    Partial,     // the body ended before the length the server announced
    Cancelled,   // the caller gave the transfer up
};

// A failure of the transport, with a text of at most 255 characters for the user.
class HttpError : public std::runtime_error {
public:
    HttpError(HttpErrorKind kind, const std::string& text);
    // With the finer failure and a few words on it that name the host or the limit ("could not
    // resolve host example.com", "the answer is larger than 64 MB").
    HttpError(HttpErrorKind kind, const std::string& text, HttpFailure failure, std::string detail);
    HttpErrorKind Kind() const { return kind_; }
    HttpFailure Failure() const { return failure_; }
    const std::string& Detail() const { return detail_; }
    // The server and why no conversation with it could begin; nullopt when one did, or when the
    // failure came before any server was asked.
    const std::optional<UnreachableServer>& Unreachable() const { return unreachable_; }
    void SetUnreachable(UnreachableServer server) { unreachable_ = std::move(server); }

private:
    HttpErrorKind kind_;
    HttpFailure failure_ = HttpFailure::Unknown;
    std::string detail_;
    std::optional<UnreachableServer> unreachable_;
};

// The answer to one GET, read line by line.
class HttpAnswer {
public:
    virtual ~HttpAnswer() = default;
    // The HTTP status, 0 when the source has none.
    virtual int Status() const = 0;
    // The next line of the body without its line break; false at the end. May throw HttpError.
    virtual bool ReadLine(std::string& line) = 0;
    // The value of a response header (the name in any case); nullopt when the answer has none.
    virtual std::optional<std::string> Header(std::string_view name) const;
    // The rest of the body exactly as sent. An answer that only has lines gives each of them with a
    // line break after it.
    virtual std::string ReadBody();
};

// One internet session: opened per operation, closed when the operation ends.
class HttpSession {
public:
    virtual ~HttpSession() = default;
    // Sends a GET of `url`; throws HttpError when there is no answer.
    virtual std::unique_ptr<HttpAnswer> OpenUrl(const std::string& url) = 0;
    // Sends a GET with headers and limits of its own; throws HttpError when there is no answer. A
    // session that knows no headers sends the URL alone.
    virtual std::unique_ptr<HttpAnswer> Open(const HttpRequest& request);
    virtual void Close() = 0;
};

// Opens sessions; what stands behind them (a real HTTP client, an adapter to another source, a fake)
// is no concern of the engine.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual std::unique_ptr<HttpSession> OpenSession(std::string_view userAgent) = 0;
};

} // namespace tessaly
