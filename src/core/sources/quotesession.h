// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"
#include "core/sources/quoterequests.h"

#include <memory>
#include <string_view>

namespace tessaly {

// A session that takes the engine's requests as they are instead of as the CSV service's URLs.
class QuoteRequestSession {
public:
    virtual ~QuoteRequestSession() = default;
    // Sends `request` to the source at `base`; throws HttpError when there is no answer.
    virtual std::unique_ptr<HttpAnswer> OpenRequest(std::string_view base, const QuoteRequest& request) = 0;
};

// Sends a request over a session: as it is to a session that takes requests, else as the CSV
// service's URL below `base`.
std::unique_ptr<HttpAnswer> OpenQuoteRequest(HttpSession& session, std::string_view base,
                                             const QuoteRequest& request);

} // namespace tessaly
