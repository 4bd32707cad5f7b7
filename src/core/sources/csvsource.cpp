// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/csvsource.h"

#include "core/base/clock.h"
#include "core/sources/csvanswer.h"
#include "core/sources/quotepageanswer.h"
#include "core/sources/quoterequests.h"

#include <utility>

namespace tessaly {

namespace {

// The quote page takes no symbol of a currency or a list; only an index's page holds a full quote.
bool HasIndexQuotePage(std::string_view symbol) {
    // Index symbols hold a '^'; any '$' or '&' rules the page out, so "^GSPC" qualifies and "^A&B"
    // does not.
    return symbol.find('^') != std::string_view::npos && symbol.find('$') == std::string_view::npos &&
           symbol.find('&') == std::string_view::npos;
}

// A body that holds only a byte-order mark counts as empty, so RecentQuote keeps its BadAnswer
// instead of asking the quote page.
bool IsEmptyAnswer(std::string_view body) {
    return WithoutByteOrderMark(body).empty();
}

} // namespace

CsvSource::CsvSource(HttpTransport& transport, CsvAddresses addresses, const SourceSettings& settings,
                     SourceHooks hooks)
    : transport_(transport)
    , addresses_(std::move(addresses))
    , settings_(settings)
    , hooks_(std::move(hooks)) {}

// An empty base sends nothing and fails as a Network error, so an unconfigured address looks like
// an unreachable server to the caller.
Fetched<SourceReply> CsvSource::Send(const std::string& base, const std::string& request) {
    if (base.empty())
        return SourceError{.kind = SourceErrorKind::Network,
                           .detail = "no server is configured for the csv source"};
    // The session is opened on the first request and reused by every later one, always with the
    // agent name the CSV services know.
    if (!session_)
        session_ = transport_.OpenSession(kUserAgent);
    Fetched<SourceReply> reply =
        FetchReply(*session_, HttpRequest{.url = JoinUrl(base, request),
                                          .timeLimit = RequestTimeLimit(settings_.requestTimeLimit),
                                          .maxBodyBytes = settings_.maxAnswerBytes,
                                          .cancelled = hooks_.cancelled});
    // Status 400 becomes a BadAnswer that keeps the status; every other status, and the body with
    // it, goes on to the answer readers.
    if (reply && reply.Value().status == 400)
        return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "HTTP status 400", .status = 400};
    return reply;
}

Fetched<std::vector<Bar>> CsvSource::History(std::string_view symbol, std::chrono::year_month_day first,
                                             std::chrono::year_month_day last, Periodicity periodicity) {
    const Fetched<SourceReply> reply =
        Send(addresses_.history, HistoricalRequest(symbol, first, last, periodicity));
    if (!reply)
        return reply.Error();
    auto bars = ReadHistoryAnswer(reply.Value().body);
    if (bars)
        DateByPeriod(bars.Value(), periodicity);
    return bars;
}

Fetched<std::vector<Bar>> CsvSource::Pair(std::string_view pair, std::chrono::year_month_day first,
                                          std::chrono::year_month_day last, Periodicity periodicity) {
    const Fetched<SourceReply> reply = Send(addresses_.pair, CurrencyRequest(pair, first, last, periodicity));
    if (!reply)
        return reply.Error();
    auto bars = ReadCurrencyAnswer(reply.Value().body);
    if (bars)
        DateByPeriod(bars.Value(), periodicity);
    return bars;
}

Fetched<Bar> CsvSource::RecentQuote(std::string_view symbol) {
    const Fetched<SourceReply> reply = Send(addresses_.recentQuote, RecentQuoteRequest(symbol));
    if (!reply)
        return reply.Error();
    Fetched<Bar> quote = ReadRecentQuoteAnswer(reply.Value().body);
    // Only a non-empty, unusable answer for an index symbol reaches the quote page: a failed
    // "^DJI" answer goes on to QuotePage, while a failed "IBM" answer is returned as it is.
    if (quote || IsEmptyAnswer(reply.Value().body) || !HasIndexQuotePage(symbol))
        return quote;
    return QuotePage(symbol);
}

Fetched<Bar> CsvSource::QuotePage(std::string_view symbol) {
    const Fetched<SourceReply> reply = Send(addresses_.recentQuote, QuotePageRequest(symbol));
    if (!reply)
        return reply.Error();
    // The clock's current year is read once per page and passed to the reader.
    return ReadIndexQuotePage(reply.Value().body, Clock::Instance().Today().year());
}

} // namespace tessaly
