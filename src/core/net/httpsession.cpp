// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/httpsession.h"

#include <utility>

namespace tessaly {

namespace {

std::string Shortened(const std::string& text) {
    // A text longer than 255 keeps its first 255 characters, as HttpError's text promises.
    return text.size() <= 255 ? text : text.substr(0, 255);
}

} // namespace

HttpError::HttpError(HttpErrorKind kind, const std::string& text)
    : std::runtime_error(Shortened(text))
    , kind_(kind) {}

HttpError::HttpError(HttpErrorKind kind, const std::string& text, HttpFailure failure, std::string detail)
    : std::runtime_error(Shortened(text))
    , kind_(kind)
    , failure_(failure)
    , detail_(std::move(detail)) {}

std::optional<std::string> HttpAnswer::Header(std::string_view) const {
    return std::nullopt;
}

std::string HttpAnswer::ReadBody() {
    std::string body;
    std::string line;
    // Each line gets a '\n' after it, the last one too, so lines "a" and "b" give "a\nb\n"
    // whatever break the source used.
    while (ReadLine(line)) {
        body += line;
        body += '\n';
    }
    return body;
}

std::unique_ptr<HttpAnswer> HttpSession::Open(const HttpRequest& request) {
    // The request's headers, limits and callbacks are dropped; only the URL reaches OpenUrl.
    return OpenUrl(request.url);
}

} // namespace tessaly
