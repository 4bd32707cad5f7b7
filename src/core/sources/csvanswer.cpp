// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/csvanswer.h"

#include "core/base/clock.h"
#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/datenumber.h"
#include "core/datafile/plainnumbers.h"
#include "core/datafile/usualnumbers.h"
#include "core/sources/sourcefetch.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace tessaly {

namespace {

SourceError Bad(std::string detail) {
    return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = std::move(detail)};
}

SourceError BadLine(std::size_t number) {
    return Bad("line " + std::to_string(number) + " is not a date and prices");
}

// Whether the answer's last line lacks its line break.
bool LastLineCut(std::string_view body) {
    return !body.empty() && body.back() != '\n';
}

// The answer's lines without their line breaks; nullopt when the last line has no line break.
std::optional<std::vector<std::string_view>> LinesOf(std::string_view body) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::ranges::count(body, '\n')));
    while (!body.empty()) {
        const auto end = body.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view line = body.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        body.remove_prefix(end + 1);
    }
    return lines;
}

bool SaysNotFound(std::string_view body) {
    return body.find("Not Found") != std::string_view::npos ||
           body.find("not found") != std::string_view::npos;
}

// A whole field as a number; nullopt when any of it is not.
std::optional<double> NumberField(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> VolumeField(std::string_view text) {
    const auto value = NumberField(text);
    return value ? std::optional(WholeVolume(*value)) : std::nullopt;
}

// The fields of a line, the first kMost of them kept; `count` goes on past them, so a line of too
// many fields shows as one. Kept on the stack: an answer has a line per bar.
struct Fields {
    static constexpr std::size_t kMost = 9;
    std::array<std::string_view, kMost> at;
    std::size_t count = 0;
};

Fields FieldsOf(std::string_view line) {
    Fields fields;
    for (;;) {
        const auto comma = line.find(',');
        if (fields.count < Fields::kMost)
            fields.at[fields.count] = line.substr(0, comma);
        ++fields.count;
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

// Open, high, low and close from four fields.
std::optional<std::array<double, 4>> PricesOf(const Fields& fields, std::size_t from) {
    std::array<double, 4> prices{};
    for (std::size_t i = 0; i < prices.size(); ++i) {
        const auto value = NumberField(fields.at[from + i]);
        if (!value)
            return std::nullopt;
        prices[i] = *value;
    }
    return prices;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The date of a line that starts with YYYY-MM-DD and a comma, of a month 01 to 12, as
// ReadIsoDateAsStored reads it; moves `p` past the comma. False, `p` untouched, for any other start.
bool ReadPlainIsoDate(const char*& p, const char* end, std::chrono::year currentYear,
                      std::chrono::year_month_day& date) {
    if (end - p < 11 || p[4] != '-' || p[7] != '-' || p[10] != ',')
        return false;
    for (const int at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!IsDigit(p[at]))
            return false;
    }
    const auto twoDigits = [p](int at) { return (p[at] - '0') * 10 + (p[at + 1] - '0'); };
    const int month = twoDigits(5);
    if (month < 1 || month > 12)
        return false;
    date = std::chrono::year(YearOfTwoDigits(twoDigits(2), currentYear)) /
           std::chrono::month(static_cast<unsigned>(month)) /
           std::chrono::day(static_cast<unsigned>(twoDigits(8)));
    p += 11;
    return true;
}

// A line's five or six numbers as a bar's values: open, high, low, close, volume and the adjusted
// close, which is the close where the line has none.
void SetValues(Bar& bar, const double* values, std::size_t count) {
    bar.open = values[0];
    bar.high = values[1];
    bar.low = values[2];
    bar.close = values[3];
    bar.volume = WholeVolume(values[4]);
    bar.adjustedClose = count == 6 ? values[5] : bar.close;
}

// The usual line of a history answer read in one pass into `bar`: a plain ISO date, then five or six
// plain decimals of at most fifteen digits, which read exactly as std::from_chars reads them. False
// for a line of any other shape, which HistoryBar reads field by field; a line this reads gives the
// bar HistoryBar gives.
bool ReadUsualHistoryLine(std::string_view line, std::chrono::year currentYear, Bar& bar) {
    const char* p = line.data();
    const char* const end = p + line.size();
    std::array<double, 6> numbers{};
    std::size_t count = 0;
    if (!ReadPlainIsoDate(p, end, currentYear, bar.date))
        return false;
    for (;;) {
        if (count == numbers.size() || !ReadPlainDecimal(p, end, numbers[count++]))
            return false;
        if (p == end)
            break;
        ++p; // the comma
    }
    if (count < 5)
        return false;
    SetValues(bar, numbers.data(), count);
    return true;
}

// Reads plain ISO dates (2005-01-05) and the comma after each as ReadPlainIsoDate does,
// remembering the year and month of the last one: the lines of a month share them, and of them only
// the day is read.
class IsoDateReader {
public:
    explicit IsoDateReader(std::chrono::year currentYear)
        : currentYear_(currentYear) {}

    // Moves `p` past the date and its comma; false, `p` untouched, where ReadPlainIsoDate reads none.
    bool Read(const char*& p, const char* end, std::chrono::year_month_day& date) {
        if (known_ && end - p >= kLength && YearAndMonth(p) == yearAndMonth_ && IsDigit(p[8]) &&
            IsDigit(p[9]) && p[10] == ',') {
            date = month_ / std::chrono::day(static_cast<unsigned>((p[8] - '0') * 10 + (p[9] - '0')));
            p += kLength;
            return true;
        }
        const char* const start = p;
        if (!ReadPlainIsoDate(p, end, currentYear_, date))
            return false;
        yearAndMonth_ = YearAndMonth(start);
        month_ = date.year() / date.month();
        known_ = true;
        return true;
    }

private:
    static constexpr std::ptrdiff_t kLength = 11; // 2005-01-05,

    // The eight bytes before the day (2005-01-) as one number.
    static std::uint64_t YearAndMonth(const char* text) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, text, sizeof bytes);
        return bytes;
    }

    std::chrono::year currentYear_;
    // The year and month of the last date read, once there is one.
    bool known_ = false;
    std::uint64_t yearAndMonth_ = 0;
    std::chrono::year_month month_{};
};

// The usual line of a history answer from `p` (a plain ISO date, then five or six unsigned plain
// decimals of at most eight characters) read from masks of its characters, up to its line break,
// LF or CR LF, past which `p` is left. False, `p` untouched, for a line of any other shape or one
// too near the end of the answer; a line this reads gives the bar ReadUsualHistoryLine gives.
bool ReadUsualHistoryLineAt(const char*& p, const char* end, IsoDateReader& dates, Bar& bar) {
    const char* const line = p;
    const char* numbers = p;
    double values[6];
    int count = 0;
    if (!dates.Read(numbers, end, bar.date) || !ReadUsualNumbers(line, numbers, end, values, count))
        return false;
    // A lone CR is no line break: the line goes on past it.
    const std::ptrdiff_t lineBreak = *numbers == '\r' ? 2 : 1;
    if (lineBreak == 2 && numbers[1] != '\n')
        return false;
    SetValues(bar, values, static_cast<std::size_t>(count));
    p = numbers + lineBreak;
    return true;
}

std::optional<Bar> HistoryBar(std::string_view line, std::chrono::year currentYear) {
    const Fields fields = FieldsOf(line);
    if (fields.count != 6 && fields.count != 7)
        return std::nullopt;
    const auto date = IsIsoDate(fields.at[0]) ? ReadIsoDateAsStored(fields.at[0], currentYear) : std::nullopt;
    const auto prices = PricesOf(fields, 1);
    const auto volume = VolumeField(fields.at[5]);
    const auto adjusted = fields.count == 7 ? NumberField(fields.at[6]) : std::optional<double>(0);
    if (!date || !prices || !volume || !adjusted)
        return std::nullopt;
    const auto [open, high, low, close] = *prices;
    return Bar{*date, open, high, low, close, fields.count == 7 ? *adjusted : close, *volume};
}

std::optional<Bar> CurrencyBar(std::string_view line) {
    const Fields fields = FieldsOf(line);
    if (fields.count != 8 && fields.count != 9)
        return std::nullopt;
    const std::string_view digits = fields.at[2].substr(0, 8);
    const bool allDigits =
        digits.size() == 8 && digits.find_first_not_of("0123456789") == std::string_view::npos;
    const auto date =
        allDigits ? ToCalendarDate(DateNumber{static_cast<std::int32_t>(ReadInteger(digits))}) : std::nullopt;
    const auto prices = PricesOf(fields, 4);
    if (!date || !prices || (fields.count == 9 && !NumberField(fields.at[8])))
        return std::nullopt;
    const auto [open, high, low, close] = *prices;
    return Bar{*date, open, high, low, close, close, 0};
}

std::string_view WithoutQuotes(std::string_view text) {
    if (text.starts_with('"')) {
        text.remove_prefix(1);
        if (text.ends_with('"'))
            text.remove_suffix(1);
    }
    return text;
}

// The text after comma `commas` of a line (empty when it has fewer commas).
std::string_view AfterComma(std::string_view line, std::size_t commas) {
    for (std::size_t i = 0; i < commas; ++i) {
        const auto comma = line.find(',');
        if (comma == std::string_view::npos)
            return {};
        line.remove_prefix(comma + 1);
    }
    return line;
}

// "M/D/YYYY" as the service writes the quote's day, read as the stored form "D-Mon-YY" is.
std::optional<std::chrono::year_month_day> SlashDate(std::string_view text) {
    const auto firstSlash = text.find('/');
    if (firstSlash == std::string_view::npos)
        return std::nullopt;
    const std::string_view monthText = text.substr(0, firstSlash);
    const std::string_view rest = text.substr(firstSlash + 1);
    const std::string_view day = rest.substr(0, rest.find('/'));
    const std::string_view year = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    for (unsigned month = 1; month <= kMonthNames.size(); ++month) {
        if (monthText != std::to_string(month))
            continue;
        const auto date =
            ReadStoredDate(std::string(day) + "-" + std::string(MonthName(month)) + "-" + std::string(year));
        return date && date->ok() ? date : std::nullopt;
    }
    return std::nullopt;
}

// A line of the recent-quote answer; nullopt when it is unusable.
std::optional<Bar> RecentQuoteBar(std::string_view line) {
    if (line.find(',') == std::string_view::npos)
        return std::nullopt;
    const double last = ReadDecimal(Field(line, 1));
    const auto date = SlashDate(WithoutQuotes(Field(line, 2)));
    Bar bar{.open = ReadDecimal(Field(line, 4)),
            .high = ReadDecimal(Field(line, 5)),
            .low = ReadDecimal(Field(line, 6)),
            .close = last,
            .adjustedClose = last,
            .volume = ReadInteger(AfterComma(line, 7))};
    if (last == 0 || !date || !IsUsableQuote(bar))
        return std::nullopt;
    bar.date = *date;
    return bar;
}

} // namespace

bool IsUsableQuote(const Bar& quote) {
    const auto positive = [](double value) { return std::isfinite(value) && value > 0; };
    return positive(quote.open) && positive(quote.high) && positive(quote.low) &&
           std::isfinite(quote.close) && quote.close >= quote.low && quote.close <= quote.high;
}

Fetched<Bar> ReadRecentQuoteAnswer(std::string_view body) {
    body = WithoutByteOrderMark(body);
    const auto lines = LinesOf(body);
    if (!lines)
        return Bad("the last line is cut off");
    std::optional<Bar> quote;
    for (const std::string_view line : *lines) {
        quote = RecentQuoteBar(line);
        if (!quote)
            return Bad("the recent quote is unusable");
    }
    if (!quote)
        return Bad("the answer is empty");
    return *quote;
}

namespace {

// A reader of an answer's usual lines that reads none, leaving every line to the general reading.
bool NoUsualLine(const char*&, const char*, Bar&) {
    return false;
}

// The bars of an answer of one line per bar. Empty lines and a header line before the first bar are
// passed over; a line `parse` cannot read into its bar makes the whole answer bad. `usual` reads a
// line of the usual shape from its start past its line break in one go, as `parse` would read it.
template <typename Usual, typename Parse>
Fetched<std::vector<Bar>> ReadBarLines(std::string_view body, std::string_view header, Usual usual,
                                       Parse parse) {
    body = WithoutByteOrderMark(body);
    if (SaysNotFound(body))
        return SourceError{.kind = SourceErrorKind::NotFound};
    if (LastLineCut(body))
        return Bad("the last line is cut off");
    // Room for as many bars as lines of a date and five one-digit numbers fit in the answer: one
    // reservation for any answer of bars, without counting its lines first.
    constexpr std::size_t kShortestLine = 21;
    std::vector<Bar> bars;
    bars.reserve(body.size() / kShortestLine + 1);
    bool read = false;
    std::size_t number = 0;
    const char* p = body.data();
    const char* const end = p + body.size();
    while (p < end) {
        ++number;
        Bar& bar = bars.emplace_back();
        if (usual(p, end, bar)) {
            read = true;
            continue;
        }
        bars.pop_back();
        const auto* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        std::string_view line(p, static_cast<std::size_t>(feed - p));
        p = feed + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || (!read && line.starts_with(header)))
            continue;
        read = true;
        if (!parse(line, bars.emplace_back()))
            return BadLine(number);
    }
    return bars;
}

} // namespace

Fetched<std::vector<Bar>> ReadHistoryAnswer(std::string_view body) {
    // The clock is asked once per answer, not once per date.
    const std::chrono::year currentYear = Clock::Instance().Today().year();
    const auto usual = [dates = IsoDateReader(currentYear)](const char*& p, const char* end,
                                                            Bar& bar) mutable {
        return ReadUsualHistoryLineAt(p, end, dates, bar);
    };
    return ReadBarLines(body, "Date,", usual, [currentYear](std::string_view line, Bar& bar) {
        if (ReadUsualHistoryLine(line, currentYear, bar))
            return true;
        const auto read = HistoryBar(line, currentYear);
        bar = read.value_or(Bar{});
        return read.has_value();
    });
}

Fetched<std::vector<Bar>> ReadCurrencyAnswer(std::string_view body) {
    auto read = ReadBarLines(body, "<TICKER>", NoUsualLine, [](std::string_view line, Bar& bar) {
        const auto read = CurrencyBar(line);
        bar = read.value_or(Bar{});
        return read.has_value();
    });
    if (read)
        std::erase_if(read.Value(), [](const Bar& bar) {
            return std::chrono::weekday(std::chrono::sys_days(bar.date)) == std::chrono::Saturday;
        });
    return read;
}

} // namespace tessaly
