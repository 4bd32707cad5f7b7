// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"
#include "core/sources/chartapiaddress.h"
#include "core/sources/exchangecalendar.h"
#include "core/sources/quotesource.h"
#include "core/sources/requestpacer.h"
#include "core/sources/sourcefetch.h"
#include "core/sources/sourcehooks.h"
#include "core/sources/sourcesettings.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace tessaly {

// Where the chart source sends its requests: base URLs (without the chart prefix) that the chart
// API's "v8/finance/chart/SYMBOL" path is appended to.
struct ChartAddresses {
    std::string history;
    std::string recentQuote;
    std::string pair;
};

// The chart API of the default quote service: histories at any periodicity, currency pairs as the
// symbol "EURUSD=X", and the recent quote from the meta of a ten-day chart. Requests go out at
// least `minInterval` apart and with a browser's agent, which the service wants.
class ChartSource final : public QuoteSource {
public:
    ChartSource(HttpTransport& transport, ChartAddresses addresses, std::chrono::milliseconds minInterval,
                const SourceSettings& settings, SourceHooks hooks = {});

    std::string_view Name() const override { return "chart"; }
    Fetched<std::vector<Bar>> History(std::string_view symbol, std::chrono::year_month_day first,
                                      std::chrono::year_month_day last, Periodicity periodicity) override;
    Fetched<Bar> RecentQuote(std::string_view symbol) override;
    Fetched<std::vector<Bar>> Pair(std::string_view pair, std::chrono::year_month_day first,
                                   std::chrono::year_month_day last, Periodicity periodicity) override;

private:
    Fetched<std::vector<Bar>> Chart(const std::string& base, std::string_view chartSymbol,
                                    std::chrono::year_month_day first, std::chrono::year_month_day last,
                                    Periodicity periodicity);
    Fetched<SourceReply> Send(const std::string& url);

    HttpTransport& transport_;
    std::unique_ptr<HttpSession> session_;
    ChartAddresses addresses_;
    RequestPacer pacer_;
    SourceSettings settings_;
    SourceHooks hooks_;
    ExchangeCalendar calendar_;
};

// The chart API's URL of a symbol between two moments (Unix seconds) at an interval ("1d", "1wk",
// "1mo") below a base URL that ends with "/".
std::string ChartRequestUrl(std::string_view base, std::string_view symbol, std::int64_t period1,
                            std::int64_t period2, std::string_view interval);

} // namespace tessaly
