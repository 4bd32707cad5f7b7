// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/endpointtest.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/sources/endpoints.h"
#include "core/sources/quotesession.h"

namespace tessaly {

namespace {

QuoteRequest::Form FormOf(EndpointKind kind) {
    switch (kind) {
    case EndpointKind::Historical:
        return QuoteRequest::Form::Historical;
    case EndpointKind::Quote:
        return QuoteRequest::Form::RecentQuote;
    case EndpointKind::Currency:
        return QuoteRequest::Form::Currency;
    }
    return QuoteRequest::Form::Historical;
}

std::string_view ValueNameOf(EndpointKind kind) {
    switch (kind) {
    case EndpointKind::Historical:
        return kHistoricalHostName;
    case EndpointKind::Quote:
        return kQuoteHostName;
    case EndpointKind::Currency:
        return kCurrencyHostName;
    }
    return kHistoricalHostName;
}

} // namespace

std::string TestEndpoint(HttpTransport& transport, EndpointKind kind, std::string_view base,
                         std::string_view symbol) {
    if (base.empty())
        return "No server is configured for this request (" + std::string(kEndpointsSection) + "/" +
               std::string(ValueNameOf(kind)) + " in the settings).";
    const auto today = Today();
    const QuoteRequest request{.form = FormOf(kind),
                               .symbol = std::string(symbol),
                               .first = AddDays(today, -10),
                               .last = today,
                               .periodicity = Periodicity::Daily};
    try {
        const std::unique_ptr<HttpSession> session = transport.OpenSession("MySession");
        const std::unique_ptr<HttpAnswer> answer = OpenQuoteRequest(*session, base, request);
        if (answer->Status() >= 400)
            return "The server answered with HTTP status " + FormatInteger(answer->Status()) + ".";
        std::string line;
        while (answer->ReadLine(line)) {
            if (!line.empty())
                return line;
        }
        return "The server sent an empty answer.";
    } catch (const HttpError& error) {
        return error.what();
    }
}

} // namespace tessaly
