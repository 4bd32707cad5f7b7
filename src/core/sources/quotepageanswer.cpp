// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/quotepageanswer.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/sources/csvanswer.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tessaly {

namespace {

// The values the page gave; a value that occurs more than once is the last readable one.
struct PageQuote {
    // The page gives month and day only, so the year comes from the caller.
    std::chrono::year year;
    std::optional<double> last{};
    std::optional<double> open{};
    std::optional<double> low{};
    std::optional<double> high{};
    std::optional<std::chrono::year_month_day> date{};
    std::optional<std::int64_t> volume{};
};

// A page value: the text from the nearest ">" at or before p up to the first "<" at or after p.
std::string_view ValueAt(std::string_view line, std::size_t p) {
    // For "<td>1,234.56</td>" and a `p` on the ".", this takes the text after the ">" before it
    // and up to the next "<", giving "1,234.56".
    const auto open = line.rfind('>', p);
    const std::size_t begin = open == std::string_view::npos ? 0 : open + 1;
    const auto close = line.find('<', p);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    // An empty element, or a `p` that sits on a tag, gives an empty view.
    return end > begin ? line.substr(begin, end - begin) : std::string_view{};
}

// A page number without its thousands separators; nothing when the text is not a number.
std::optional<std::string> PageNumber(std::string_view text) {
    // Every comma is dropped, so "1,234.56" becomes "1234.56" and "12,500" becomes "12500".
    std::string digits;
    for (const char c : text) {
        if (c != ',')
            digits += c;
    }
    // The text counts as a number only when StartsWithNumber accepts it after the commas are gone.
    if (!StartsWithNumber(digits))
        return std::nullopt;
    return digits;
}

// The first of "Jan " to "Dec ", in calendar order, that occurs in line from `from` on.
std::size_t FindFirstMonth(std::string_view line, std::size_t from) {
    // Months are tried in calendar order, not by where they occur: when "Mar " comes before "Jan "
    // on the line, the "Jan " position is still returned.
    for (const std::string_view month : kMonthNames) {
        const auto at = line.find(std::string(month) + " ", from);
        if (at != std::string_view::npos)
            return at;
    }
    return std::string_view::npos;
}

void ReadDecimalAt(std::string_view line, std::size_t p, std::optional<double>& value) {
    // When the search found no "." the value keeps what an earlier line gave.
    if (p == std::string_view::npos)
        return;
    if (const auto number = PageNumber(ValueAt(line, p)))
        value = ReadDecimal(*number);
}

// A "Jan 5" text as the quote's date; kept when it names a day.
void ReadMonthDay(std::string_view text, PageQuote& quote) {
    // The first three characters must be a month name and the rest after the first blank one or
    // two digits, so "Jan 5" gives month 1, day 5, while "Jan 5 4:00pm" is rejected.
    const auto month = std::find(kMonthNames.begin(), kMonthNames.end(), text.substr(0, 3));
    const auto blank = text.find(' ');
    if (month == kMonthNames.end() || blank == std::string_view::npos)
        return;
    const std::string_view day = text.substr(blank + 1);
    if (day.empty() || day.size() > 2 || day.find_first_not_of("0123456789") != std::string_view::npos)
        return;
    const std::chrono::year_month_day date{
        quote.year, std::chrono::month(static_cast<unsigned>(month - kMonthNames.begin() + 1)),
        std::chrono::day(static_cast<unsigned>(ReadInteger(day)))};
    // An impossible day such as "Feb 30" fails ok() and leaves any earlier date in place.
    if (date.ok())
        quote.date = date;
}

// "U.S. Markets ... Jan 5, ...": the day the markets report on.
void ReadMarketsDate(std::string_view line, std::size_t at, PageQuote& quote) {
    const auto open = line.rfind('>', at);
    // The search starts at the ">" before the label, so a month earlier in the same element also
    // counts.
    const auto month = FindFirstMonth(line, open == std::string_view::npos ? 0 : open);
    if (month == std::string_view::npos)
        return;
    const auto comma = line.find(',', month);
    // Only the text up to the comma is read, so "Jan 5, 4:00PM" gives "Jan 5".
    ReadMonthDay(line.substr(month, comma == std::string_view::npos ? std::string_view::npos : comma - month),
                 quote);
}

void ReadTradeTime(std::string_view line, std::size_t at, PageQuote& quote) {
    const auto month = FindFirstMonth(line, at);
    if (month != std::string_view::npos)
        ReadMonthDay(ValueAt(line, month), quote);
}

// "Day's Range: low - high"; the high counts only after a readable low.
void ReadDayRange(std::string_view line, std::size_t at, PageQuote& quote) {
    // The low is found by its decimal point, the first "." after the label, and ValueAt widens
    // that point to its whole element.
    const auto low = line.find('.', at);
    std::optional<double> lowValue;
    ReadDecimalAt(line, low, lowValue);
    if (!lowValue)
        return;
    quote.low = lowValue;
    // The high is the number around the first "." after the "<" that ends the low's element, so it
    // must sit in a later element.
    const auto ended = line.find('<', low);
    if (ended != std::string_view::npos)
        ReadDecimalAt(line, line.find('.', ended), quote.high);
}

void ReadVolume(std::string_view line, std::size_t at, PageQuote& quote) {
    // The volume is found by its first comma, its thousands separator, and ReadInteger reads the
    // element with the commas removed.
    const auto p = line.find(',', at);
    if (p == std::string_view::npos)
        return;
    if (const auto number = PageNumber(ValueAt(line, p)))
        quote.volume = ReadInteger(*number);
}

void ReadPageLine(std::string_view line, PageQuote& quote) {
    // Each label is looked for on its own, so one line can set several values, and a later line
    // overwrites what an earlier one set.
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

} // namespace

Fetched<Bar> ReadIndexQuotePage(std::string_view page, std::chrono::year year) {
    PageQuote quote{.year = year};
    while (!page.empty()) {
        const auto end = page.find('\n');
        std::string_view line = page.substr(0, end);
        // A "\r" before the "\n" is dropped so that Windows line ends do not reach the values.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        ReadPageLine(line, quote);
        // A last line with no "\n" is read too, and then the whole page is consumed.
        page.remove_prefix(end == std::string_view::npos ? page.size() : end + 1);
    }
    // The volume may be missing and counts as 0; each of the other five values is required.
    if (!quote.last || !quote.open || !quote.low || !quote.high || !quote.date)
        return SourceError{.kind = SourceErrorKind::BadAnswer,
                           .detail = "the quote page holds no full quote"};
    // The last price fills both the fifth and the sixth value of the bar.
    const Bar bar{*quote.date,
                  *quote.open,
                  *quote.high,
                  *quote.low,
                  *quote.last,
                  *quote.last,
                  quote.volume.value_or(0)};
    // A complete quote still fails when IsUsableQuote rejects the bar.
    if (!IsUsableQuote(bar))
        return SourceError{.kind = SourceErrorKind::BadAnswer,
                           .detail = "the quote page's quote is unusable"};
    return bar;
}

} // namespace tessaly
