// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/storedmerge.h"

#include "core/base/clock.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/datenumber.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/textfile.h"
#include "core/engine/barrecords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tessaly {

namespace {

using Day = std::int32_t;

// The day of undated lines before the first dated one: they stay at the top.
constexpr Day kBeforeAll = std::numeric_limits<Day>::min();

enum class LineKind : std::uint8_t { Record, Damaged, Undated };

// A stored line by its place in the stored text; an undated line carries the day of the line before.
struct StoredLine {
    Day day = kBeforeAll;
    LineKind kind = LineKind::Record;
    std::size_t begin = 0;
    std::size_t size = 0;
};

Day DayOf(std::chrono::year_month_day date) {
    return static_cast<Day>(std::chrono::sys_days(date).time_since_epoch().count());
}

// Calls `take(begin, size)` for each line of text; CR LF, LF and a lone CR each end a line, and a
// line break after the last line adds no line.
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
    const char* const data = text.data();
    std::size_t at = 0;
    while (at < text.size()) {
        const void* feed = std::memchr(data + at, '\n', text.size() - at);
        const std::size_t feedAt = feed == nullptr ? text.size() : static_cast<const char*>(feed) - data;
        const void* ret = std::memchr(data + at, '\r', feedAt - at);
        std::size_t end = feedAt;
        std::size_t next = feedAt + 1;
        if (ret != nullptr) {
            end = static_cast<const char*>(ret) - data;
            next = end + 1 + (end + 1 == feedAt ? 1 : 0);
        }
        take(at, end - at);
        at = next;
    }
}

bool IsHeaderLine(std::string_view line) {
    return line.starts_with("Date,");
}

// Moves `p` past a plain decimal (-12.50) of at most kLongestNumber characters; false for anything
// else.
bool SkipPlainNumber(const char*& p, const char* end) {
    constexpr std::ptrdiff_t kLongestNumber = 32;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char* const start = p;
    p += p < end && *p == '-' ? 1 : 0;
    const char* const digits = p;
    while (p < end && isDigit(*p))
        ++p;
    bool any = p != digits;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && isDigit(*p))
            ++p;
        any = any || p != fraction;
    }
    return any && p - start <= kLongestNumber;
}

// The day of a line of the usual record's shape, read in one pass: a stored date other than 29
// February, then five or six plain decimals. False for a line of any other shape, which
// ReadsAsRecord then judges; a line this accepts reads as a record of that day.
bool ReadPlainRecordDay(std::string_view line, std::chrono::year currentYear, Day& day) {
    const char* p = line.data();
    const char* const end = p + line.size();
    DateNumber date;
    if (!ReadPlainStoredDate(p, end, currentYear, date))
        return false;
    int numbers = 0;
    for (;;) {
        if (!SkipPlainNumber(p, end))
            return false;
        ++numbers;
        if (p == end)
            break;
        if (*p++ != ',')
            return false;
    }
    if (numbers != 5 && numbers != 6)
        return false;
    const std::int32_t value = date.Value();
    day = DayOf(std::chrono::year(value / 10000) /
                std::chrono::month(static_cast<unsigned>(value / 100 % 100)) /
                std::chrono::day(static_cast<unsigned>(value % 100)));
    return true;
}

// The stored lines worth keeping, in file order; the first line goes as the header unless it is a
// record.
std::vector<StoredLine> ReadStoredLines(std::string_view stored) {
    std::vector<StoredLine> lines;
    // Some 55 bytes a record: one reservation for the usual file.
    lines.reserve(stored.size() / 40 + 1);
    const std::chrono::year currentYear = Clock::Instance().Today().year();
    Day previous = kBeforeAll;
    bool first = true;
    RecordLine record;
    ForEachLine(stored, [&](std::size_t begin, std::size_t size) {
        const std::string_view line = stored.substr(begin, size);
        if (Day day = 0; ReadPlainRecordDay(line, currentYear, day)) {
            first = false;
            previous = day;
            lines.push_back({day, LineKind::Record, begin, size});
            return;
        }
        const bool isRecord = ReadsAsRecord(line, record);
        const bool header = first && !isRecord;
        first = false;
        if (header || IsBlankLine(line) || IsHeaderLine(line))
            return;
        const auto date = StoredDate(isRecord ? record.fields[0] : FirstField(line), currentYear);
        if (date)
            previous = DayOf(*date);
        const LineKind kind = isRecord ? LineKind::Record : date ? LineKind::Damaged : LineKind::Undated;
        lines.push_back({previous, kind, begin, size});
    });
    if (!std::ranges::is_sorted(lines, {}, &StoredLine::day))
        std::ranges::stable_sort(lines, {}, &StoredLine::day);
    return lines;
}

} // namespace

MergedFile MergeWithStored(std::string_view stored, const std::vector<Bar>& bars, DateRange asked) {
    const std::vector<StoredLine> lines = ReadStoredLines(stored);
    MergedFile merged;
    std::string& text = merged.text;
    // A record seldom takes more than 64 bytes; one reservation spares the text its regrowth.
    text.reserve(kSecurityFileHeader.size() + stored.size() + bars.size() * 64);
    text = kSecurityFileHeader;
    const Day firstAsked = DayOf(asked.first);
    const Day lastAsked = DayOf(asked.last);
    const auto append = [&](const StoredLine& line) {
        text += TextFile::kLineBreak;
        text.append(stored.substr(line.begin, line.size));
    };
    const auto keep = [&](const StoredLine& line) {
        append(line);
        if (line.kind == LineKind::Record && line.day >= firstAsked && line.day <= lastAsked)
            ++merged.kept;
    };
    auto line = lines.begin();
    for (auto bar = bars.begin(); bar != bars.end(); ++bar) {
        const Day day = DayOf(bar->date);
        for (; line != lines.end() && line->day < day; ++line)
            keep(*line);
        text += TextFile::kLineBreak;
        const std::size_t recordAt = text.size();
        merged.rescaled = AppendRecordOfBar(text, *bar) || merged.rescaled;
        ++merged.written;
        const std::size_t recordSize = text.size() - recordAt;
        std::optional<std::string_view> was;
        // The stored lines of the bar's day: a record gives way, a damaged line is set aside, an
        // undated line still follows.
        for (; line != lines.end() && line->day == day; ++line) {
            if (line->kind == LineKind::Undated)
                append(*line);
            else if (line->kind == LineKind::Damaged)
                merged.setAside.push_back({bar->date, std::string(stored.substr(line->begin, line->size))});
            else if (!was || *was != std::string_view(text).substr(recordAt, recordSize))
                was = stored.substr(line->begin, line->size);
        }
        if (!was || *was != std::string_view(text).substr(recordAt, recordSize)) {
            merged.changedDays.push_back(bar->date);
            merged.lastChangedWas = was ? std::optional<std::string>(*was) : std::nullopt;
        }
    }
    for (; line != lines.end(); ++line)
        keep(*line);
    return merged;
}

} // namespace tessaly
