// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/storedhistory.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/plainnumbers.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/regularfile.h"
#include "core/datafile/storedlines.h"
#include "core/datafile/usualnumbers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tessaly {

using namespace std::chrono;

namespace {

// Moves `at` past the line break there, if any: "\r\n", "\n" or "\r".
void SkipLineBreak(std::string_view text, std::size_t& at) {
    if (at < text.size() && text[at] == '\r')
        ++at;
    if (at < text.size() && text[at] == '\n')
        ++at;
}

// The next line of `text` from `at`, which moves past its end: "\r\n", "\n" and "\r" all end one.
std::string_view NextLine(std::string_view text, std::size_t& at) {
    const char* const start = text.data() + at;
    const std::size_t end = static_cast<std::size_t>(LineEnd(start, text.data() + text.size()) - text.data());
    const std::string_view line(start, end - at);
    at = end;
    SkipLineBreak(text, at);
    return line;
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The numbers of a record line from `p`, just past its date, read one by one as ScanPlainDecimal
// reads them up to the line break (or `end`), where `p` is left: five or six plain decimals, the
// first five into `values`; false for text of any other shape.
bool ReadNumbersOneByOne(const char*& p, const char* end, double (&values)[6]) {
    constexpr std::size_t kRead = 5;
    for (std::size_t i = 0; i < kRead; ++i) {
        if (!ScanPlainDecimal(p, end, values[i]))
            return false;
        if (i + 1 < kRead && (p == end || *p++ != ','))
            return false;
    }
    // The sixth number, the adjusted close, is only checked for its shape: no check reads it.
    return p == end || IsLineBreak(*p) ||
           (*p++ == ',' && SkipPlainDecimal(p, end) && (p == end || IsLineBreak(*p)));
}

// The slots of bars added at a time when a history has more bars than the last: each is cleared as
// it is added, so few at a time, while the vectors' capacity still grows by doubling.
constexpr std::size_t kMoreRoom = 256;

// The line from `p` if it has the shape nearly every record has (5-Jan-05, then five or six plain
// decimals), read in one pass up to its line break (or `end`), where `p` is left; false for a line
// of any other shape. A bar it reads is the one the general reading gives the line.
bool ReadPlainBar(const char*& p, const char* end, PlainDateReader& dates, StoredBar& bar, sys_days& day) {
    year_month_day date;
    const char* const line = p;
    // The date ends at a comma, so it never runs past the line.
    if (!dates.Read(p, end, date, day))
        return false;
    double values[6];
    int count = 0;
    // No check reads the adjusted close.
    if (!ReadUsualNumbers(line, p, end, values, count, SixthNumber::ShapeOnly) &&
        !ReadNumbersOneByOne(p, end, values))
        return false;
    bar = {date, values[0], values[1], values[2], values[3], values[4]};
    return true;
}

// The general reading of a line: the record RecordReader reads, its numbers as ReadDecimal reads them.
bool ReadAnyBar(std::string_view line, year currentYear, StoredBar& bar) {
    RecordLine record;
    if (!ReadsAsRecord(line, record))
        return false;
    const auto date = StoredDate(record.fields[0], currentYear);
    if (!date)
        return false;
    bar = {*date,
           ReadDecimal(record.fields[1]),
           ReadDecimal(record.fields[2]),
           ReadDecimal(record.fields[3]),
           ReadDecimal(record.fields[4]),
           ReadDecimal(record.fields[5])};
    return true;
}

} // namespace

void ParseStoredHistory(std::string_view text, year currentYear, StoredHistory& history) {
    // Bars are written in place: the vectors keep the size of the last history until the end, so
    // that one of about the same length is read without growing them or clearing anything.
    auto& bars = history.bars;
    auto& days = history.days;
    history.unreadable.clear();
    std::size_t count = 0;
    std::size_t at = 0;
    NextLine(text, at); // the header
    PlainDateReader dates(currentYear);
    for (std::size_t number = 2; at < text.size(); ++number) {
        if (count == bars.size()) {
            bars.resize(count + kMoreRoom);
            days.resize(bars.size());
        }
        const char* p = text.data() + at;
        if (ReadPlainBar(p, text.data() + text.size(), dates, bars[count], days[count])) {
            ++count;
            at = static_cast<std::size_t>(p - text.data());
            SkipLineBreak(text, at);
            continue;
        }
        const std::string_view line = NextLine(text, at);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        if (ReadAnyBar(line, currentYear, bars[count])) {
            days[count] = sys_days{bars[count].date};
            ++count;
        } else {
            history.unreadable.push_back(
                {number, count == 0 ? std::nullopt : std::optional(bars[count - 1].date)});
        }
    }
    bars.resize(count);
    days.resize(count);
}

const StoredHistory* StoredHistoryReader::Read(const std::filesystem::path& path) {
    FileStamp stamp;
    if (!ReadRegularFile(path, text_, &stamp))
        return nullptr;
    ParseStoredHistory(text_, currentYear_, history_);
    history_.stamp = stamp;
    return &history_;
}

std::optional<Periodicity> PeriodicityOfDays(const std::vector<sys_days>& dates) {
    if (dates.size() < 2)
        return std::nullopt;
    // The middle gap (the one nth_element would put at the middle of them all) is at most 4 days
    // exactly when more than half of the gaps up to it are: counting is enough.
    const std::size_t gaps = dates.size() - 1;
    std::size_t upToFour = 0;
    std::size_t upToTen = 0;
    for (std::size_t i = 1; i < dates.size(); ++i) {
        const auto gap = (dates[i] - dates[i - 1]).count();
        upToFour += gap <= 4 ? 1 : 0;
        upToTen += gap <= 10 ? 1 : 0;
    }
    const std::size_t middle = gaps / 2; // the rank of the middle gap, counted from 0
    if (upToFour > middle)
        return Periodicity::Daily;
    return upToTen > middle ? Periodicity::Weekly : Periodicity::Monthly;
}

std::optional<Periodicity> PeriodicityOfBars(const std::vector<StoredBar>& bars) {
    std::vector<sys_days> dates;
    dates.reserve(bars.size());
    for (const StoredBar& bar : bars)
        dates.emplace_back(bar.date);
    return PeriodicityOfDays(dates);
}

} // namespace tessaly
