// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/quotesession.h"

namespace tessaly {

// A session that also implements QuoteRequestSession gets the request whole; any other session
// gets it flattened into a URL, RequestText joined below `base`.
std::unique_ptr<HttpAnswer> OpenQuoteRequest(HttpSession& session, std::string_view base,
                                             const QuoteRequest& request) {
    if (auto* typed = dynamic_cast<QuoteRequestSession*>(&session))
        return typed->OpenRequest(base, request);
    return session.OpenUrl(JoinUrl(base, RequestText(request)));
}

} // namespace tessaly
