// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <string_view>

namespace tessaly {

// What ended a transfer besides curl's own code.
struct CurlOutcome {
    CURLcode code = CURLE_OK;
    const char* detail = nullptr; // curl's error buffer
    std::string_view url;
    std::chrono::milliseconds timeLimit{0}; // the total limit the transfer ran under; zero for none
    std::chrono::milliseconds elapsed{0};
    int osErrno = 0; // the system's error of the last connect, 0 when curl has none
};

// The transport's failure, told by what failed rather than by curl's wording: the text the old
// callers show, and the finer failure with a few words that name the host or the limit.
HttpError ErrorOf(const CurlOutcome& outcome);
// The failure of a body that grew beyond `limit` bytes.
HttpError TooLargeError(std::size_t limit);
// The host of a URL ("example.com" of "https://user@example.com:8080/path").
std::string HostOf(std::string_view url);
// The host and port of a URL, the scheme's port when it names none: "example.com:8080",
// "example.com:443" of "https://example.com/path".
std::string ServerOf(std::string_view url);

} // namespace tessaly
