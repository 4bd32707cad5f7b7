// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datafile.h"

#include "core/base/clock.h"
#include "core/base/numbers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tessaly {

namespace {

constexpr std::array<std::string_view, 11> kMonthsJanToNov = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

std::string_view TrimLineBreaksAtEnd(std::string_view text) {
    while (!text.empty() && IsLineBreak(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimLineBreaksAtStart(std::string_view text) {
    while (!text.empty() && IsLineBreak(text.front()))
        text.remove_prefix(1);
    return text;
}

// The text between the first and the second hyphen (to the end when there is no second one).
std::string_view MonthPart(std::string_view text) {
    const auto first = text.find('-');
    if (first == std::string_view::npos)
        return {};
    const auto rest = text.substr(first + 1);
    return rest.substr(0, rest.find('-'));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of a date in the usual form, a day of one or two digits and a two-digit year, read
// without the digits' text StoredDateToNumber builds for any other form; it gives the same number.
// Sorting the securities list by a date reads every row's date again with each batch of rows.
std::optional<DateNumber> PlainStoredDateToNumber(std::string_view text, std::chrono::year currentYear) {
    const auto firstHyphen = text.find('-');
    if (firstHyphen != 1 && firstHyphen != 2)
        return std::nullopt;
    const std::string_view day = text.substr(0, firstHyphen);
    const std::string_view year = text.substr(text.size() - 2);
    if (!std::ranges::all_of(day, IsDigit) || !IsDigit(year[0]) || !IsDigit(year[1]))
        return std::nullopt;
    const std::string_view monthName = MonthPart(text);
    const auto found = std::ranges::find(kMonthsJanToNov, monthName);
    const int month =
        found == kMonthsJanToNov.end() ? 12 : static_cast<int>(found - kMonthsJanToNov.begin()) + 1;
    const int twoDigits = (year[0] - '0') * 10 + (year[1] - '0');
    const int century = twoDigits <= static_cast<int>(currentYear) % 100 ? 20 : 19;
    int dayNumber = 0;
    for (const char digit : day)
        dayNumber = dayNumber * 10 + (digit - '0');
    return century * 1000000 + twoDigits * 10000 + month * 100 + dayNumber;
}

} // namespace

std::string_view FirstField(std::string_view line) {
    return line.substr(0, line.find(','));
}

std::string_view Field(std::string_view line, std::size_t index) {
    for (std::size_t i = 0; i < index; ++i) {
        const auto comma = line.find(',');
        if (comma == std::string_view::npos)
            return {};
        line.remove_prefix(comma + 1);
    }
    return FirstField(line);
}

bool IsLibraryDataFile(const std::filesystem::path& path) {
    // Only the header's bytes and the line break after it are read: outputs are checked by the
    // thousand before a conversion writes over them.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file || std::filesystem::is_directory(path))
        return false;
    std::array<char, kSecurityFileHeader.size() + 1> start{};
    const std::size_t got = std::fread(start.data(), 1, start.size(), file.get());
    const std::string_view text(start.data(), got);
    return text.starts_with(kSecurityFileHeader) &&
           (got == kSecurityFileHeader.size() || IsLineBreak(text.back()));
}

std::string FirstDateOfLines(const std::optional<std::string_view>& header,
                             const std::optional<std::string_view>& firstRecord) {
    if (!header)
        return "0";
    if (!firstRecord)
        return {};
    const auto comma = firstRecord->find(',');
    return comma == std::string_view::npos ? std::string{} : std::string(firstRecord->substr(0, comma));
}

std::string GetFirstDate(TextFile& file) {
    file.Rewind();
    std::string header;
    std::string record;
    if (!file.ReadLine(header))
        return FirstDateOfLines(std::nullopt, std::nullopt);
    if (!file.ReadLine(record))
        return FirstDateOfLines(header, std::nullopt);
    return FirstDateOfLines(header, record);
}

std::string LastDateOfTail(const TextFile::Tail& tail) {
    if (tail.lines.empty())
        return "0";
    const std::string& last = tail.lines.back().text;
    const auto comma = last.find(',');
    return comma == std::string::npos ? std::string{} : last.substr(0, comma);
}

std::string GetLastDate(TextFile& file) {
    return LastDateOfTail(file.ReadTail(kTailForLastDate));
}

std::int64_t GetRecordCount(TextFile& file) {
    const std::uint64_t lines = file.CountLines();
    return lines == 0 ? 0 : static_cast<std::int64_t>(lines - 1);
}

std::optional<Periodicity> PeriodicityOfTail(const TextFile::Tail& tail) {
    auto first = tail.lines.begin();
    if (tail.reachesStart && first != tail.lines.end())
        ++first; // the header
    const std::chrono::year currentYear = Clock::Instance().Today().year();
    std::vector<std::chrono::sys_days> dates;
    for (auto line = first; line != tail.lines.end(); ++line) {
        const auto date = ReadStoredDate(FirstField(line->text), currentYear);
        if (date && date->ok())
            dates.emplace_back(*date);
    }
    if (dates.empty())
        return std::nullopt;
    if (dates.size() == 1)
        return Periodicity::Weekly;
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < dates.size(); ++i)
        gaps.push_back(std::abs((dates[i] - dates[i - 1]).count()));
    // Of an even count of gaps the lower middle one: a missing record only ever lengthens a gap, so
    // the shorter gaps are the truer ones.
    const auto median = gaps.begin() + static_cast<std::ptrdiff_t>((gaps.size() - 1) / 2);
    std::ranges::nth_element(gaps, median);
    if (*median <= 4)
        return Periodicity::Daily;
    if (*median <= 10)
        return Periodicity::Weekly;
    return Periodicity::Monthly;
}

std::optional<Periodicity> GetPeriodicity(TextFile& file) {
    return PeriodicityOfTail(file.ReadTail(kTailForPeriodicity));
}

std::string TrendOfTail(const TextFile::Tail& tail) {
    auto first = tail.lines.begin();
    if (tail.reachesStart && first != tail.lines.end())
        ++first; // the header
    if (tail.lines.end() - first > 5)
        first = tail.lines.end() - 5;
    std::string trend;
    for (auto line = first; line != tail.lines.end(); ++line) {
        const double open = ReadDecimal(Field(line->text, 1));
        const double close = ReadDecimal(Field(line->text, 4));
        const double change = close - open;
        trend += change > 0 ? '+' : (change < 0 ? '-' : '=');
    }
    trend.resize(5, '=');
    return trend;
}

std::string GetTrend(TextFile& file) {
    return TrendOfTail(file.ReadTail(kTailForTrend));
}

bool ReplaceLastRecord(TextFile& file, std::string_view text) {
    text = TrimLineBreaksAtEnd(TrimLineBreaksAtStart(text));
    const TextFile::Tail tail = file.ReadTail(2);
    if (tail.lines.empty()) {
        // A file without even a header: give the record one, so it is not read as the header.
        return file.Rewrite(0, std::string(kSecurityFileHeader) + std::string(TextFile::kLineBreak) +
                                   std::string(text));
    }
    if (tail.reachesStart && tail.lines.size() == 1) {
        // Header only: the record goes on its own line after it.
        const std::uint64_t size = file.Size();
        const bool breakAfterHeader = file.EndsWithLineBreak();
        std::string block = breakAfterHeader ? std::string{} : std::string(TextFile::kLineBreak);
        block += text;
        return file.Rewrite(size, block);
    }
    return file.Rewrite(tail.lines.back().offset, text);
}

bool AppendRecords(TextFile& file, std::string_view text) {
    text = TrimLineBreaksAtEnd(text);
    if (text.empty())
        return true;
    if (file.EndsWithLineBreak())
        text = TrimLineBreaksAtStart(text); // the file's own line break already ends its last line
    return file.Rewrite(file.Size(), text);
}

bool CreateWithHeader(TextFile& file, std::string_view text) {
    text = TrimLineBreaksAtEnd(text);
    std::string content(kSecurityFileHeader);
    content += text;
    return file.Rewrite(0, content);
}

DateNumber StoredDateToNumber(std::string_view text) {
    return StoredDateToNumber(text, Clock::Instance().Today().year());
}

DateNumber StoredDateToNumber(std::string_view text, std::chrono::year currentYear) {
    if (const auto plain = PlainStoredDateToNumber(text, currentYear))
        return *plain;
    const auto firstHyphen = text.find('-');
    if (text == "0" || firstHyphen == std::string_view::npos)
        return 0;
    std::string digits;
    const std::string_view day = text.substr(0, firstHyphen);
    std::string dayText = day.size() == 1 ? "0" + std::string(day) : std::string(day);

    const std::string_view monthName = MonthPart(text);
    std::string monthText = "12";
    for (std::size_t i = 0; i < kMonthsJanToNov.size(); ++i) {
        if (monthName == kMonthsJanToNov[i]) {
            monthText = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
            break;
        }
    }

    const std::string_view year = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    std::string century = "19";
    if (year.size() == 2 && IsDigit(year[0]) && IsDigit(year[1])) {
        const int twoDigits = (year[0] - '0') * 10 + (year[1] - '0');
        const int currentTwoDigits = static_cast<int>(currentYear) % 100;
        if (twoDigits <= currentTwoDigits)
            century = "20";
    }
    digits = century + std::string(year) + monthText + dayText;
    return static_cast<DateNumber>(ReadInteger(digits));
}

std::optional<std::chrono::year_month_day> ReadStoredDate(std::string_view text) {
    return ReadStoredDate(text, Clock::Instance().Today().year());
}

std::optional<std::chrono::year_month_day> ReadStoredDate(std::string_view text,
                                                          std::chrono::year currentYear) {
    const DateNumber number = StoredDateToNumber(text, currentYear);
    if (number == 0)
        return std::nullopt;
    return std::chrono::year_month_day{std::chrono::year(number / 10000),
                                       std::chrono::month(static_cast<unsigned>(number / 100 % 100)),
                                       std::chrono::day(static_cast<unsigned>(number % 100))};
}

bool IsIsoDate(std::string_view text) {
    return text.find('-') == 4;
}

std::string IsoDateToStored(std::string_view text) {
    const auto firstHyphen = text.find('-');
    if (firstHyphen == std::string_view::npos)
        return std::string(text);
    const std::string_view rest = text.substr(firstHyphen + 1);
    const auto secondHyphen = rest.find('-');
    std::string_view month = rest.substr(0, std::min<std::size_t>(2, rest.size()));
    std::string_view day =
        secondHyphen == std::string_view::npos ? std::string_view{} : rest.substr(secondHyphen + 1);
    const std::string_view year = text.substr(std::min<std::size_t>(2, text.size()), 2);

    std::string monthText(month);
    if (month.size() == 2 && IsDigit(month[0]) && IsDigit(month[1])) {
        const int number = (month[0] - '0') * 10 + (month[1] - '0');
        if (number >= 1 && number <= 12)
            monthText = kMonths[static_cast<std::size_t>(number - 1)];
    }
    if (!day.empty() && day.front() == '0')
        day.remove_prefix(1);
    return std::string(day) + "-" + monthText + "-" + std::string(year);
}

std::optional<std::chrono::year_month_day> ReadIsoDateAsStored(std::string_view text,
                                                               std::chrono::year currentYear) {
    const auto number = [text](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const bool plain = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                       std::ranges::all_of(std::array{0, 1, 2, 3, 5, 6, 8, 9}, [text](int at) {
                           return IsDigit(text[static_cast<std::size_t>(at)]);
                       });
    // Only a month of 01 to 12 takes its name in the stored form; any other goes the long way.
    if (!plain || number(5) < 1 || number(5) > 12)
        return ReadStoredDate(IsoDateToStored(text), currentYear);
    const int twoDigits = number(2);
    const int century = twoDigits <= static_cast<int>(currentYear) % 100 ? 2000 : 1900;
    return std::chrono::year(century + twoDigits) / std::chrono::month(static_cast<unsigned>(number(5))) /
           std::chrono::day(static_cast<unsigned>(number(8)));
}

} // namespace tessaly
