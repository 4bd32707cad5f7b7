// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/endpointtest.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/sources/chartapiaddress.h"
#include "core/sources/quoterequests.h"
#include "core/sources/sourcefactory.h"

#include <algorithm>
#include <charconv>

namespace tessaly {

namespace {

// Maps each kind to the settings value that holds its address; only the message for an empty
// `base` uses it.
std::string_view ValueNameOf(EndpointKind kind) {
    switch (kind) {
    case EndpointKind::Historical:
        return kHistoricalHostName;
    case EndpointKind::Quote:
        return kQuoteHostName;
    case EndpointKind::Currency:
        return kCurrencyHostName;
    }
    // Reached only when `kind` holds a value outside the three enumerators.
    return kHistoricalHostName;
}

// The source the address speaks to, with every request of the test going to that address.
std::unique_ptr<QuoteSource> SourceAt(HttpTransport& transport, std::string_view base,
                                      std::function<bool()> cancelled) {
    // The first three endpoint addresses are all `base`, so whichever kind the test asks for goes
    // to the address under test.
    const std::string address(base);
    Endpoints endpoints{address, address, address, ""};
    endpoints.minRequestIntervalMs = 0;
    // An address that IsChartApiUrl accepts gets the chart source; every other address gets the
    // CSV source.
    const SourceKind kind = IsChartApiUrl(base) ? SourceKind::Chart : SourceKind::Csv;
    return MakeQuoteSource(kind, endpoints, SourceSettings{}, transport,
                           SourceHooks{.cancelled = std::move(cancelled)});
}

// A price in its shortest exact form, so that a currency's four or five decimals show.
std::string PriceText(double value) {
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 1.08345 stays "1.08345" with no padded zeros; 32 characters hold any double.
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, result.ptr);
}

std::string BarsText(const Fetched<std::vector<Bar>>& bars) {
    if (!bars)
        return ReasonText(bars.Error());
    const std::vector<Bar>& list = bars.Value();
    if (list.empty())
        return "No bars in the last ten days";
    // The bars are not assumed to be in date order; minmax_element finds the earliest and the
    // latest by date.
    const auto byDate = [](const Bar& a, const Bar& b) { return a.date < b.date; };
    const auto [first, last] = std::minmax_element(list.begin(), list.end(), byDate);
    // One bar is written as "1 bar" and more as, say, "3 bars from ... to ..., last close 101.5";
    // the close is the latest bar's.
    return FormatInteger(static_cast<std::int64_t>(list.size())) + (list.size() == 1 ? " bar" : " bars") +
           " from " + IsoText(first->date) + " to " + IsoText(last->date) + ", last close " +
           PriceText(last->close);
}

std::string QuoteText(const Fetched<Bar>& quote) {
    if (!quote)
        return ReasonText(quote.Error());
    // The quote's close is reported as its last price.
    return "Quote of " + IsoText(quote.Value().date) + ", last price " + PriceText(quote.Value().close);
}

} // namespace

std::string TestEndpoint(HttpTransport& transport, EndpointKind kind, std::string_view base,
                         std::string_view symbol, std::function<bool()> cancelled) {
    // An empty address makes no request and names the settings section and value to fill in.
    if (base.empty())
        return "No server is configured for this request (" + std::string(kEndpointsSection) + "/" +
               std::string(ValueNameOf(kind)) + " in the settings).";
    const std::unique_ptr<QuoteSource> source = SourceAt(transport, base, std::move(cancelled));
    const auto today = Today();
    // The window runs from ten days before today up to today, in daily bars.
    const auto first = AddDays(today, -10);
    switch (kind) {
    case EndpointKind::Historical:
        return BarsText(source->History(symbol, first, today, Periodicity::Daily));
    case EndpointKind::Quote:
        return QuoteText(source->RecentQuote(symbol));
    case EndpointKind::Currency:
        // Currency leaves the switch and uses the pair request below.
        break;
    }
    // A symbol with "$" is cut to its pair, so "$eurusd" becomes "EURUSD"; any other symbol goes
    // to Pair as typed.
    const std::string pair = IsCurrencyPair(symbol) ? CurrencyPairOf(symbol) : std::string(symbol);
    return BarsText(source->Pair(pair, first, today, Periodicity::Daily));
}

} // namespace tessaly
