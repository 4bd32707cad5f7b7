// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/storedhistory.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/plainnumbers.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/regularfile.h"
#include "core/sources/recordnumbers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tessaly {

using namespace std::chrono;

namespace {

// The first '\r' or '\n' from `p`, or `end`; eight bytes at a time where the byte order allows.
const char* LineEnd(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
        constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
        // The high bit of each zero byte, exactly: no carries run between the bytes.
        const auto zeroBytes = [](std::uint64_t word) { return ~(((word & kLow7) + kLow7) | word | kLow7); };
        for (; end - p >= 8; p += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t breaks =
                zeroBytes(word ^ (kEveryByte * '\r')) | zeroBytes(word ^ (kEveryByte * '\n'));
            if (breaks != 0)
                return p + std::countr_zero(breaks) / 8;
        }
    }
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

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

year_month_day DateOf(DateNumber number) {
    const std::int32_t value = number.Value();
    return year{value / 10000} / month{static_cast<unsigned>(value / 100 % 100)} /
           day{static_cast<unsigned>(value % 100)};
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

// Reads stored dates (5-Jan-05) and the comma after each as ReadPlainStoredDate does, remembering
// the text after the day of the last one: the records of a month share it, and of them only the
// day is read.
class PlainDateReader {
public:
    explicit PlainDateReader(year currentYear)
        : currentYear_(currentYear) {}

    // Moves `p` past the date and its comma; false, `p` untouched, where ReadPlainStoredDate reads
    // no date.
    bool Read(const char*& p, const char* end, year_month_day& date, sys_days& day) {
        if (end - p >= kShortest && IsDigit(p[0])) {
            const bool twoDigits = IsDigit(p[1]);
            const char* const q = p + (twoDigits ? 2 : 1);
            if (end - q >= kAfterDay && Rest(q) == rest_) {
                const unsigned number = twoDigits ? static_cast<unsigned>((p[0] - '0') * 10 + (p[1] - '0'))
                                                  : static_cast<unsigned>(p[0] - '0');
                if (number >= 1 && number <= longest_) {
                    date = month_ / std::chrono::day{number};
                    day = first_ + days{static_cast<int>(number) - 1};
                    p = q + kAfterDay;
                    return true;
                }
            }
        }
        DateNumber number;
        if (!ReadPlainStoredDate(p, end, currentYear_, number))
            return false;
        date = DateOf(number);
        day = sys_days{date};
        Remember(p - kAfterDay, date);
        return true;
    }

private:
    static constexpr std::ptrdiff_t kShortest = 9; // 5-Jan-05,
    static constexpr std::ptrdiff_t kAfterDay = 8; // -Jan-05,
    static_assert(kAfterDay == sizeof(std::uint64_t));

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // The eight bytes from the hyphen that ends the day (-Jan-05,) as one number.
    static std::uint64_t Rest(const char* text) {
        std::uint64_t rest = 0;
        std::memcpy(&rest, text, sizeof rest);
        return rest;
    }

    void Remember(const char* rest, year_month_day date) {
        rest_ = Rest(rest);
        month_ = date.year() / date.month();
        first_ = sys_days{month_ / 1};
        // ReadPlainStoredDate leaves 29 February to the general reading.
        longest_ = date.month() == February ? 28 : static_cast<unsigned>((month_ / last).day());
    }

    year currentYear_;
    std::uint64_t rest_ = 0; // no date's bytes are this: they hold no zero byte
    year_month month_{};
    sys_days first_{};
    unsigned longest_ = 0;
};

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
    if (!ReadUsualNumbers(line, p, end, values, count) && !ReadNumbersOneByOne(p, end, values))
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
