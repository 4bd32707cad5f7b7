// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/recordreader.h"

#include "core/base/trim.h"
#include "core/datafile/calendar.h"
#include "core/datafile/plainnumbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessaly {

namespace {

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

} // namespace

bool IsBlankLine(std::string_view line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

bool ReadsAsRecord(std::string_view line, RecordLine& record) {
    if (SplitPlainRecord(line, record))
        return true;
    record = SplitRecordLine(line);
    return IsReadableRecord(record);
}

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
    if (ReadsAsRecord(line, record))
        return true;
    if (!IsBlankLine(line))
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
