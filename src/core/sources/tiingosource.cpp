// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/tiingosource.h"

#include "core/base/clock.h"
#include "core/base/version.h"
#include "core/datafile/calendar.h"
#include "core/sources/quoterequests.h"
#include "core/sources/tiingoanswer.h"

#include <utility>

namespace tessaly {

namespace {

// The days back from today in which the recent quote is looked for.
constexpr std::chrono::days kRecentQuoteWindow{10};

// Monthly, and any value outside the enum, give "monthly".
std::string_view ResampleFrequency(Periodicity periodicity) {
    switch (periodicity) {
    case Periodicity::Daily:
        return "daily";
    case Periodicity::Weekly:
        return "weekly";
    case Periodicity::Monthly:
        break;
    }
    return "monthly";
}

} // namespace

TiingoSource::TiingoSource(HttpTransport& transport, std::string base, const SourceSettings& settings,
                           SourceHooks hooks)
    : transport_(transport)
    , base_(std::move(base))
    , settings_(settings)
    , hooks_(std::move(hooks)) {}

std::string TiingoSource::PricesRequest(std::string_view symbol, std::chrono::year_month_day first,
                                        std::chrono::year_month_day last, Periodicity periodicity) {
    // The symbol is percent-encoded so its characters cannot break the path; dates are ISO text
    // and the frequency word picks the resampling.
    return "tiingo/daily/" + PercentEncode(symbol) + "/prices?startDate=" + IsoText(first) +
           "&endDate=" + IsoText(last) + "&resampleFreq=" + std::string(ResampleFrequency(periodicity));
}

Fetched<SourceReply> TiingoSource::Send(const std::string& request) {
    // Server and token are checked before any session is opened, so a missing one costs no
    // connection; both are Network errors as they hold for every symbol.
    if (base_.empty())
        return SourceError{.kind = SourceErrorKind::Network, .detail = "no Tiingo server in the settings"};
    if (settings_.tiingoToken.empty())
        return SourceError{.kind = SourceErrorKind::Network, .detail = "no Tiingo token in the settings"};
    // The session opens on the first send and is reused by every later request; it identifies
    // itself by application title and version.
    if (!session_)
        session_ = transport_.OpenSession(std::string(kApplicationTitle) + "/" + std::string(kVersionText));
    // The token goes into the Authorization header only, never into the URL.
    HttpRequest http{.url = JoinUrl(base_, request),
                     .headers = {{"Authorization", "Token " + settings_.tiingoToken},
                                 {"Content-Type", "application/json"}},
                     .timeLimit = RequestTimeLimit(settings_.requestTimeLimit),
                     .maxBodyBytes = settings_.maxAnswerBytes,
                     .cancelled = hooks_.cancelled};
    Fetched<SourceReply> reply = FetchReply(*session_, http);
    // A 401 keeps the Network kind FetchReply gave it but gets a detail that names the token.
    if (!reply && reply.Error().status == 401)
        return SourceError{
            .kind = SourceErrorKind::Network, .detail = "Tiingo refused the token (HTTP 401)", .status = 401};
    // FetchReply lets 400 through for the chart API to read; for Tiingo it is turned into
    // BadAnswer here.
    if (reply && reply.Value().status == 400)
        return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "HTTP status 400", .status = 400};
    return reply;
}

Fetched<std::vector<Bar>> TiingoSource::History(std::string_view symbol, std::chrono::year_month_day first,
                                                std::chrono::year_month_day last, Periodicity periodicity) {
    // Unset or invalid dates are refused before any request goes out.
    if (!first.ok() || !last.ok())
        return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "no dates to ask for"};
    // A reversed range sends no request and returns no bars.
    if (first > last)
        return std::vector<Bar>{};
    const Fetched<SourceReply> reply = Send(PricesRequest(symbol, first, last, periodicity));
    if (!reply)
        return reply.Error();
    auto bars = ReadTiingoPrices(reply.Value().body);
    // Only a readable answer is re-dated; daily bars keep their dates.
    if (bars)
        DateByPeriod(bars.Value(), periodicity);
    return bars;
}

Fetched<Bar> TiingoSource::RecentQuote(std::string_view symbol) {
    const std::chrono::year_month_day today = Clock::Instance().Today();
    // The window runs from ten days before today through today, so weekends and holidays still
    // leave a bar to find.
    const std::chrono::year_month_day first{std::chrono::sys_days(today) - kRecentQuoteWindow};
    const Fetched<std::vector<Bar>> bars = History(symbol, first, today, Periodicity::Daily);
    if (!bars)
        return bars.Error();
    if (bars.Value().empty())
        return SourceError{.kind = SourceErrorKind::NotFound, .detail = "no prices in the last ten days"};
    // The last bar is the newest, as Tiingo sends oldest first and History keeps that order.
    return bars.Value().back();
}

Fetched<std::vector<Bar>> TiingoSource::Pair(std::string_view, std::chrono::year_month_day,
                                             std::chrono::year_month_day, Periodicity) {
    // Every pair request fails as NotFound without sending anything.
    return SourceError{.kind = SourceErrorKind::NotFound,
                       .detail = "the tiingo source has no currency pairs"};
}

} // namespace tessaly
