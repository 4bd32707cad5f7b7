// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"
#include "core/sources/quotesource.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tessaly {

// An answer a source reads further: the status (2xx, or 400 whose body the chart API fills with
// its reason) and the whole body without a byte-order mark.
struct SourceReply {
    int status = 0;
    std::string body;
};

// Sends a source's request and sorts out what needs no reading of the body: a transport failure,
// 404 (not found), 429 (rate limited, with its Retry-After), 408 and 5xx (transient), 401 and 403
// (refused: a Network error, as it holds for every symbol alike) and any other status.
Fetched<SourceReply> FetchReply(HttpSession& session, const HttpRequest& request,
                                std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The typed error of a transport failure; its detail names the host or the limit.
SourceError SourceErrorOf(const HttpError& error);

// The text without a UTF-8 byte-order mark at its start.
std::string_view WithoutByteOrderMark(std::string_view text);

} // namespace tessaly
