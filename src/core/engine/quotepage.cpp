// SPDX-License-Identifier: GPL-3.0-or-later
// The quote page: the quote service's web page of a security, read for the recent quote of an index
// when the recent-quote answer is unusable.
#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/quotedates.h"
#include "core/sources/quoterequests.h"

#include <optional>
#include <string>

namespace tessaly {

namespace {

// The values the page gave; a value that occurs more than once is the last readable one.
struct PageQuote {
    std::optional<double> last;
    std::optional<double> open;
    std::optional<double> low;
    std::optional<double> high;
    std::optional<std::chrono::year_month_day> date;
    std::optional<std::int64_t> volume;
};

// A page value: the text from the nearest ">" at or before p up to the first "<" at or after p.
std::string_view ValueAt(std::string_view line, std::size_t p) {
    const auto open = line.rfind('>', p);
    const std::size_t begin = open == std::string_view::npos ? 0 : open + 1;
    const auto close = line.find('<', p);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    return end > begin ? line.substr(begin, end - begin) : std::string_view{};
}

// A page number without its thousands separators; nothing when the text is not a number.
std::optional<std::string> PageNumber(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c != ',')
            digits += c;
    }
    if (!StartsWithNumber(digits))
        return std::nullopt;
    return digits;
}

// The first of "Jan " to "Dec ", in calendar order, that occurs in line from `from` on.
std::size_t FindFirstMonth(std::string_view line, std::size_t from) {
    for (const std::string_view month : kMonthNames) {
        const auto at = line.find(std::string(month) + " ", from);
        if (at != std::string_view::npos)
            return at;
    }
    return std::string_view::npos;
}

// The decimal whose point is at p; kept when it is readable.
void ReadDecimalAt(std::string_view line, std::size_t p, std::optional<double>& value) {
    if (p == std::string_view::npos)
        return;
    if (const auto number = PageNumber(ValueAt(line, p)))
        value = ReadDecimal(*number);
}

// A "Jan 5" text as the quote's date; kept when it names a day.
void ReadMonthDay(std::string_view text, std::optional<std::chrono::year_month_day>& date) {
    if (const auto day = Downloader::MonthDayToDate(text))
        date = day;
}

// "U.S. Markets ... Jan 5, ...": the day the markets report on.
void ReadMarketsDate(std::string_view line, std::size_t at, PageQuote& quote) {
    const auto open = line.rfind('>', at);
    const auto month = FindFirstMonth(line, open == std::string_view::npos ? 0 : open);
    if (month == std::string_view::npos)
        return;
    const auto comma = line.find(',', month);
    ReadMonthDay(line.substr(month, comma == std::string_view::npos ? std::string_view::npos : comma - month),
                 quote.date);
}

void ReadTradeTime(std::string_view line, std::size_t at, PageQuote& quote) {
    const auto month = FindFirstMonth(line, at);
    if (month != std::string_view::npos)
        ReadMonthDay(ValueAt(line, month), quote.date);
}

// "Day's Range: low - high"; the high counts only after a readable low.
void ReadDayRange(std::string_view line, std::size_t at, PageQuote& quote) {
    const auto low = line.find('.', at);
    std::optional<double> lowValue;
    ReadDecimalAt(line, low, lowValue);
    if (!lowValue)
        return;
    quote.low = lowValue;
    const auto ended = line.find('<', low);
    if (ended != std::string_view::npos)
        ReadDecimalAt(line, line.find('.', ended), quote.high);
}

void ReadVolume(std::string_view line, std::size_t at, PageQuote& quote) {
    const auto p = line.find(',', at);
    if (p == std::string_view::npos)
        return;
    if (const auto number = PageNumber(ValueAt(line, p)))
        quote.volume = ReadInteger(*number);
}

void ReadPageLine(std::string_view line, PageQuote& quote) {
    if (const auto at = line.find("U.S. Markets"); at != std::string_view::npos)
        ReadMarketsDate(line, at, quote);
    if (const auto at = line.find("Index Value:"); at != std::string_view::npos)
        ReadDecimalAt(line, line.find('.', at), quote.last);
    if (const auto at = line.find("Trade Time:"); at != std::string_view::npos)
        ReadTradeTime(line, at, quote);
    if (const auto at = line.find("Open:"); at != std::string_view::npos)
        ReadDecimalAt(line, line.find('.', at), quote.open);
    if (const auto at = line.find("Day's Range:"); at != std::string_view::npos)
        ReadDayRange(line, at, quote);
    if (const auto at = line.find("Volume:"); at != std::string_view::npos)
        ReadVolume(line, at, quote);
}

// The page takes no symbol of a currency or a list, nor one that names no file.
bool HasQuotePage(std::string_view symbol) {
    return symbol.find('$') == std::string_view::npos && symbol.find('&') == std::string_view::npos &&
           IsUsableSymbol(symbol);
}

} // namespace

int Downloader::FetchQuotePage(std::string_view symbol) {
    if (!HasQuotePage(symbol))
        return 0;
    const bool index = symbol.find('^') != std::string_view::npos;
    recentVolume_ = 0;
    const Answer answer =
        Fetch(endpoints_.quoteHost, kQuoteHostName,
              QuoteRequest{.form = QuoteRequest::Form::QuotePage, .symbol = std::string(symbol)}, false);
    if (answer.outcome != Outcome::Read)
        return 0;

    PageQuote quote;
    for (const std::string& line : answer.lines)
        ReadPageLine(line, quote);
    recentLast_ = quote.last.value_or(recentLast_);
    recentOpen_ = quote.open.value_or(recentOpen_);
    recentLow_ = quote.low.value_or(recentLow_);
    recentHigh_ = quote.high.value_or(recentHigh_);
    recentVolume_ = quote.volume.value_or(recentVolume_);
    if (quote.date) {
        recentQuoteDay_ = quote.date;
        recentQuoteDate_ = StoredText(*quote.date);
    }
    const bool complete = quote.last && quote.open && quote.low && quote.high && quote.date;
    if (!index || !complete || !RecentValuesUsable())
        return 0;
    return WriteRecentQuoteRecord(symbol);
}

} // namespace tessaly
