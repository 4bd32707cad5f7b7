// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/recordreader.h"

#include "core/base/trim.h"
#include "core/datafile/datafile.h"
#include "core/datafile/plainnumbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessaly {

namespace {

// Three letters as one number, so a month's name is compared at once.
constexpr std::uint32_t ThreeLetters(const char* text) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16;
}

constexpr std::array<std::uint32_t, 12> kMonthLetters = {
    ThreeLetters("Jan"), ThreeLetters("Feb"), ThreeLetters("Mar"), ThreeLetters("Apr"),
    ThreeLetters("May"), ThreeLetters("Jun"), ThreeLetters("Jul"), ThreeLetters("Aug"),
    ThreeLetters("Sep"), ThreeLetters("Oct"), ThreeLetters("Nov"), ThreeLetters("Dec")};

// A slot of 16 for each month's letters, no two alike: a multiplication instead of twelve compares.
constexpr std::size_t MonthSlot(std::uint32_t letters) {
    constexpr std::uint32_t kSpread = 0x67e4;
    return (letters * kSpread) >> 28;
}

constexpr std::array<int, 16> kMonthInSlot = [] {
    std::array<int, 16> months{};
    months.fill(-1);
    for (std::size_t i = 0; i < kMonthLetters.size(); ++i) {
        if (months[MonthSlot(kMonthLetters[i])] != -1)
            throw "two months share a slot";
        months[MonthSlot(kMonthLetters[i])] = static_cast<int>(i);
    }
    return months;
}();

// The index from 0 of the month named by the three letters at `name`; -1 for no month's name.
int MonthIndex(const char* name) {
    const std::uint32_t letters = ThreeLetters(name);
    const int month = kMonthInSlot[MonthSlot(letters)];
    return month >= 0 && kMonthLetters[static_cast<std::size_t>(month)] == letters ? month : -1;
}

// The positions of the commas in the eight bytes at `data`, one high bit per comma byte (exact: no
// carries run between the bytes).
std::uint64_t CommaBits(const char* data) {
    constexpr std::uint64_t kCommas = 0x2c2c2c2c2c2c2c2cULL;
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    std::uint64_t word = 0;
    std::memcpy(&word, data, sizeof word);
    const std::uint64_t zeroWhereComma = word ^ kCommas;
    return ~(((zeroWhereComma & kLow7) + kLow7) | zeroWhereComma | kLow7);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain decimal (-12.50), as the data files hold their numbers, told by its characters alone: the
// fields of every record are checked, and this is several times quicker than reading the value.
bool IsPlainDecimal(std::string_view text) {
    constexpr std::size_t kLongest = 32;
    if (text.empty() || text.size() > kLongest)
        return false;
    bool digits = false;
    bool point = false;
    for (std::size_t i = text[0] == '-' ? 1 : 0; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// A line of the shape nearly every record has, read in one pass: a stored date, then five or six
// plain decimals. False for a line of any other shape, which the general reading then judges; a
// line this accepts is split as SplitRecordLine splits it and is a readable record.
bool SplitPlainRecord(std::string_view line, RecordLine& record) {
    constexpr std::size_t kLongestDate = 10;
    // The date ends within its longest length; a short loop, as a library call costs more here.
    const char* comma = line.data();
    const char* const dateEnd = line.data() + std::min(line.size(), kLongestDate);
    while (comma < dateEnd && *comma != ',')
        ++comma;
    if (comma == dateEnd)
        return false;
    const auto dateLength = static_cast<std::size_t>(comma - line.data());
    record.text = line;
    record.fields[0] = line.substr(0, dateLength);
    record.count = 1;
    if (!SplitPlainNumbers(line.substr(dateLength + 1), record))
        return false;
    if (record.count < record.fields.size())
        record.fields.back() = {};
    return IsStoredDate(record.fields[0]);
}

bool IsBlankLine(std::string_view line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

} // namespace

RecordLine SplitRecordLine(std::string_view line) {
    RecordLine record;
    record.text = line;
    auto& fields = record.fields;
    std::size_t start = 0;
    const auto comma = [&](std::size_t at) {
        fields[record.count++] = line.substr(start, at - start);
        start = at + 1;
    };
    // The last field ends at the end of the line, not at a comma.
    const std::size_t commas = fields.size() - 1;
    std::size_t i = 0;
    // Eight bytes at a time where the byte order allows it: records are read by the million.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= line.size() && record.count < commas; i += 8) {
            for (std::uint64_t bits = CommaBits(line.data() + i); bits != 0 && record.count < commas;
                 bits &= bits - 1)
                comma(i + static_cast<std::size_t>(std::countr_zero(bits)) / 8);
        }
    }
    for (; i < line.size() && record.count < commas; ++i) {
        if (line[i] == ',')
            comma(i);
    }
    const std::string_view rest = line.substr(std::min(start, line.size()));
    fields[record.count++] = rest.substr(0, rest.find(','));
    return record;
}

bool IsStoredDate(std::string_view text) {
    // D-Mon-YY or DD-Mon-YY: the hyphens sit 7 and 3 places from the end.
    if (text.size() != 8 && text.size() != 9)
        return false;
    const char* const p = text.data();
    const std::size_t hyphen = text.size() - 7;
    if (p[hyphen] != '-' || p[hyphen + 4] != '-' || !IsDigit(p[0]) || !IsDigit(p[hyphen - 1]) ||
        !IsDigit(p[hyphen + 5]) || !IsDigit(p[hyphen + 6]))
        return false;
    const int monthIndex = MonthIndex(p + hyphen + 1);
    if (monthIndex < 0)
        return false;
    const int dayNumber = hyphen == 1 ? p[0] - '0' : (p[0] - '0') * 10 + (p[1] - '0');
    // Records are read by the million: only 29 February needs the century, which the clock decides.
    static constexpr std::array<int, 12> kLongest = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (dayNumber < 1 || dayNumber > kLongest[static_cast<std::size_t>(monthIndex)])
        return false;
    if (monthIndex != 1 || dayNumber != 29)
        return true;
    const auto date = ReadStoredDate(text);
    return date && date->ok();
}

DateNumber StoredDateNumber(std::string_view storedDate, std::chrono::year currentYear) {
    const char* const p = storedDate.data();
    const std::size_t hyphen = storedDate.size() - 7;
    const int day = hyphen == 1 ? p[0] - '0' : (p[0] - '0') * 10 + (p[1] - '0');
    const int monthNumber = MonthIndex(p + hyphen + 1) + 1;
    const int year = (p[hyphen + 5] - '0') * 10 + (p[hyphen + 6] - '0');
    const int century = year <= static_cast<int>(currentYear) % 100 ? 2000 : 1900;
    return (century + year) * 10000 + monthNumber * 100 + day;
}

std::array<char, 8> StoredDateDigits(std::string_view storedDate, std::chrono::year currentYear) {
    static constexpr std::array<char, 24> kMonthDigits = {'0', '1', '0', '2', '0', '3', '0', '4',
                                                          '0', '5', '0', '6', '0', '7', '0', '8',
                                                          '0', '9', '1', '0', '1', '1', '1', '2'};
    const char* const p = storedDate.data();
    const std::size_t hyphen = storedDate.size() - 7;
    const int year = (p[hyphen + 5] - '0') * 10 + (p[hyphen + 6] - '0');
    const bool twentyFirst = year <= static_cast<int>(currentYear) % 100;
    const auto month = static_cast<std::size_t>(MonthIndex(p + hyphen + 1)) * 2;
    return {
        twentyFirst ? '2' : '1', twentyFirst ? '0' : '9',  p[hyphen + 5], p[hyphen + 6], kMonthDigits[month],
        kMonthDigits[month + 1], hyphen == 1 ? '0' : p[0], p[hyphen - 1]};
}

bool IsRecordNumber(std::string_view text) {
    if (IsPlainDecimal(text))
        return true;
    text = TrimBlanks(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size() && std::isfinite(value);
}

bool IsReadableRecord(const RecordLine& record) {
    if (record.count < 6 || !IsStoredDate(record.fields[0]))
        return false;
    for (std::size_t i = 1; i < record.count; ++i) {
        if (!IsRecordNumber(record.fields[i]))
            return false;
    }
    return true;
}

RecordReader::RecordReader(TextFile& file)
    : file_(file) {
    file_.Rewind();
    std::string_view header;
    file_.NextLine(header);
}

bool RecordReader::Next(RecordLine& record) {
    std::string_view line;
    while (file_.NextLine(line)) {
        if (Judge(line, record))
            return true;
    }
    return false;
}

bool RecordReader::Judge(std::string_view line, RecordLine& record) {
    if (SplitPlainRecord(line, record))
        return true;
    if (IsBlankLine(line))
        return false;
    record = SplitRecordLine(line);
    if (IsReadableRecord(record))
        return true;
    ++unreadable_;
    return false;
}

std::string UnreadableLinesMessage(std::size_t count, std::string_view fileName) {
    if (count == 0)
        return {};
    return std::to_string(count) + (count == 1 ? " unreadable line" : " unreadable lines") + " skipped in " +
           std::string(fileName);
}

} // namespace tessaly
