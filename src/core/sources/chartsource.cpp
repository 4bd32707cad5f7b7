// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/chartsource.h"

#include "core/base/clock.h"
#include "core/sources/chartanswer.h"
#include "core/sources/quoterequests.h"
#include "core/sources/sourcefetch.h"

#include <utility>

namespace tessaly {

namespace {

constexpr std::int64_t kDaySeconds = 86400;
// The recent quote is the latest bar of this many days back from now.
constexpr std::int64_t kRecentQuoteWindow = 10 * kDaySeconds;

// Midnight UTC of a calendar date.
std::int64_t UnixDay(std::chrono::year_month_day date) {
    // Example: 2024-01-01 is day 19723 after the epoch, so it becomes 1704067200.
    return static_cast<std::int64_t>(std::chrono::sys_days(date).time_since_epoch().count()) * kDaySeconds;
}

std::string_view ChartInterval(Periodicity periodicity) {
    // Monthly, and any value the switch does not name, falls through to "1mo".
    switch (periodicity) {
    case Periodicity::Daily:
        return "1d";
    case Periodicity::Weekly:
        return "1wk";
    case Periodicity::Monthly:
        break;
    }
    return "1mo";
}

// Reported when an address is left empty. It is classed as a network error.
SourceError NoServer() {
    return SourceError{.kind = SourceErrorKind::Network,
                       .detail = "no server is configured for the chart source"};
}

} // namespace

std::string ChartRequestUrl(std::string_view base, std::string_view symbol, std::int64_t period1,
                            std::int64_t period2, std::string_view interval) {
    // JoinUrl places the chart path under the base, so the base needs no exact trailing form.
    std::string url = JoinUrl(base, "v8/finance/chart/" + PercentEncode(symbol));
    url += "?period1=" + std::to_string(period1) + "&period2=" + std::to_string(period2);
    url += "&interval=" + std::string(interval) + "&events=div,splits";
    return url;
}

ChartSource::ChartSource(HttpTransport& transport, ChartAddresses addresses,
                         std::chrono::milliseconds minInterval, const SourceSettings& settings,
                         SourceHooks hooks)
    : transport_(transport)
    , addresses_(std::move(addresses))
    , pacer_(minInterval, hooks.sleep, hooks.cancelled)
    , settings_(settings)
    , hooks_(std::move(hooks))
    , calendar_(hooks_.log) {}

// Opens the browser-agent session on first use and reuses it afterwards. Every request is paced,
// bounded by the configured time limit and body size, and can be cancelled through the hooks.
Fetched<SourceReply> ChartSource::Send(const std::string& url) {
    if (!session_)
        session_ = transport_.OpenSession(kBrowserUserAgent);
    pacer_.Pace();
    return FetchReply(*session_, HttpRequest{.url = url,
                                             .timeLimit = RequestTimeLimit(settings_.requestTimeLimit),
                                             .maxBodyBytes = settings_.maxAnswerBytes,
                                             .cancelled = hooks_.cancelled});
}

Fetched<std::vector<Bar>> ChartSource::Chart(const std::string& base, std::string_view chartSymbol,
                                             std::chrono::year_month_day first,
                                             std::chrono::year_month_day last, Periodicity periodicity) {
    // An empty address fails before any date checks.
    if (base.empty())
        return NoServer();
    if (!first.ok() || !last.ok() || chartSymbol.empty())
        return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "no dates to ask for"};
    // period2 is midnight after the last day. Bars at or past it belong to a later day and are
    // dropped.
    const ChartWindow window{first, last, UnixDay(last) + kDaySeconds};
    // When the first day is after the last, the result is an empty list and no request is sent.
    if (UnixDay(first) >= window.period2)
        return std::vector<Bar>{};
    const Fetched<SourceReply> reply =
        Send(ChartRequestUrl(base, chartSymbol, UnixDay(first), window.period2, ChartInterval(periodicity)));
    if (!reply)
        return reply.Error();
    // The reply body and status are handed to ReadChartHistory along with the window, so the
    // answer is read in the exchange's local days.
    auto bars = ReadChartHistory(reply.Value().body, reply.Value().status, window, calendar_);
    // Only a successful read is passed to DateByPeriod for the requested periodicity. Errors are
    // returned unchanged.
    if (bars)
        DateByPeriod(bars.Value(), periodicity);
    return bars;
}

Fetched<std::vector<Bar>> ChartSource::History(std::string_view symbol, std::chrono::year_month_day first,
                                               std::chrono::year_month_day last, Periodicity periodicity) {
    return Chart(addresses_.history, symbol, first, last, periodicity);
}

Fetched<std::vector<Bar>> ChartSource::Pair(std::string_view pair, std::chrono::year_month_day first,
                                            std::chrono::year_month_day last, Periodicity periodicity) {
    // The service is asked for the currency pair with "=X" appended.
    return Chart(addresses_.pair, CurrencyPairOf(pair) + "=X", first, last, periodicity);
}

Fetched<Bar> ChartSource::RecentQuote(std::string_view symbol) {
    if (addresses_.recentQuote.empty())
        return NoServer();
    // The window runs from ten days before now up to now, in daily bars. ReadChartRecentQuote
    // picks the latest quote from the answer.
    const std::int64_t now = Clock::Instance().NowSeconds();
    const Fetched<SourceReply> reply =
        Send(ChartRequestUrl(addresses_.recentQuote, symbol, now - kRecentQuoteWindow, now, "1d"));
    if (!reply)
        return reply.Error();
    return ReadChartRecentQuote(reply.Value().body, reply.Value().status, calendar_);
}

} // namespace tessaly
