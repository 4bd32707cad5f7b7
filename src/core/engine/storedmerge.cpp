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

// A line of the usual record's shape that starts at `p`, read in one pass up to its line break or
// the end of the text (`end`), where `p` is left: a stored date other than 29 February, then five or
// six plain decimals. False for a line of any other shape, which ReadsAsRecord then judges; a line
// this accepts reads as a record of `day`.
bool ReadUsualRecord(const char*& p, const char* end, std::chrono::year currentYear, Day& day) {
    DateNumber date;
    if (!ReadPlainStoredDate(p, end, currentYear, date))
        return false;
    int numbers = 0;
    for (;;) {
        if (!SkipPlainNumber(p, end))
            return false;
        ++numbers;
        if (p == end || *p == '\r' || *p == '\n')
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

// The stored lines worth keeping, one at a time in file order; the first line goes as the header
// unless it is a record. CR LF, LF and a lone CR each end a line, and a line break after the last
// line adds no line.
class StoredLineReader {
public:
    explicit StoredLineReader(std::string_view stored)
        : stored_(stored)
        , currentYear_(Clock::Instance().Today().year()) {}

    // The next line worth keeping into `line`; false at the end of the text.
    bool Next(StoredLine& line) {
        while (at_ < stored_.size()) {
            if (TakeUsualRecord(line))
                return true;
            const std::size_t begin = at_;
            const std::size_t size = NextLineSize();
            if (Take(begin, size, line))
                return true;
        }
        return false;
    }

private:
    // The size of the line at at_, which then moves past its line break.
    std::size_t NextLineSize() {
        const char* const data = stored_.data();
        const void* feed = std::memchr(data + at_, '\n', stored_.size() - at_);
        const std::size_t feedAt = feed == nullptr ? stored_.size() : static_cast<const char*>(feed) - data;
        const void* ret = std::memchr(data + at_, '\r', feedAt - at_);
        const std::size_t begin = at_;
        std::size_t end = feedAt;
        at_ = feedAt + 1;
        if (ret != nullptr) {
            end = static_cast<std::size_t>(static_cast<const char*>(ret) - data);
            at_ = end + 1 + (end + 1 == feedAt ? 1 : 0);
        }
        return end - begin;
    }

    // A record of the usual shape at at_ into `kept`, its line end found as it is read; at_ then
    // moves past its line break. False, at_ left alone, for any other line.
    bool TakeUsualRecord(StoredLine& kept) {
        const char* const data = stored_.data();
        const char* const end = data + stored_.size();
        const char* p = data + at_;
        Day day = 0;
        if (!ReadUsualRecord(p, end, currentYear_, day))
            return false;
        const auto lineEnd = static_cast<std::size_t>(p - data);
        kept = {day, LineKind::Record, at_, lineEnd - at_};
        first_ = false;
        previous_ = day;
        at_ = lineEnd;
        if (p != end)
            at_ += *p == '\r' && p + 1 != end && p[1] == '\n' ? 2 : 1;
        return true;
    }

    // The stored line at begin as a line to keep; false for one that goes.
    bool Take(std::size_t begin, std::size_t size, StoredLine& kept) {
        const std::string_view line = stored_.substr(begin, size);
        const bool isRecord = ReadsAsRecord(line, record_);
        const bool header = first_ && !isRecord;
        first_ = false;
        if (header || IsBlankLine(line) || IsHeaderLine(line))
            return false;
        const auto date = StoredDate(isRecord ? record_.fields[0] : FirstField(line), currentYear_);
        if (date)
            previous_ = DayOf(*date);
        const LineKind kind = isRecord ? LineKind::Record : date ? LineKind::Damaged : LineKind::Undated;
        kept = {previous_, kind, begin, size};
        return true;
    }

    std::string_view stored_;
    std::chrono::year currentYear_;
    std::size_t at_ = 0;
    Day previous_ = kBeforeAll;
    bool first_ = true;
    RecordLine record_;
};

// The stored lines worth keeping, in date order, lines of one day in file order.
std::vector<StoredLine> SortedStoredLines(std::string_view stored) {
    std::vector<StoredLine> lines;
    // Some 55 bytes a record: one reservation for the usual file.
    lines.reserve(stored.size() / 40 + 1);
    StoredLineReader reader(stored);
    for (StoredLine line; reader.Next(line);)
        lines.push_back(line);
    std::ranges::stable_sort(lines, {}, &StoredLine::day);
    return lines;
}

// The stored lines of a file in date order, read as the merge goes.
class InOrderLines {
public:
    explicit InOrderLines(std::string_view stored)
        : reader_(stored) {
        Advance();
    }

    bool Valid() const { return valid_; }
    const StoredLine& operator*() const { return line_; }
    const StoredLine* operator->() const { return &line_; }
    // Moves to the next line; a line dated before the one before ends the lines, and the file must be
    // merged from its sorted lines instead.
    void Advance() {
        const Day before = line_.day;
        valid_ = reader_.Next(line_);
        outOfOrder_ = outOfOrder_ || (valid_ && line_.day < before);
        valid_ = valid_ && !outOfOrder_;
    }
    bool OutOfOrder() const { return outOfOrder_; }

private:
    StoredLineReader reader_;
    StoredLine line_;
    bool valid_ = false;
    bool outOfOrder_ = false;
};

// The lines of a sorted list, as the merge goes.
class SortedLines {
public:
    explicit SortedLines(const std::vector<StoredLine>& lines)
        : at_(lines.begin())
        , end_(lines.end()) {}

    bool Valid() const { return at_ != end_; }
    const StoredLine& operator*() const { return *at_; }
    const StoredLine* operator->() const { return &*at_; }
    void Advance() { ++at_; }

private:
    std::vector<StoredLine>::const_iterator at_;
    std::vector<StoredLine>::const_iterator end_;
};

// The merge of the stored lines `line` goes through with the bars into `merged`, which starts empty.
template <typename Lines>
void MergeLines(std::string_view stored, Lines& line, const std::vector<Bar>& bars, DateRange asked,
                MergedFile& merged) {
    std::string& text = merged.text;
    // A record seldom takes more than 64 bytes; one reservation spares the text its regrowth.
    text.reserve(kSecurityFileHeader.size() + stored.size() + bars.size() * 64);
    text = kSecurityFileHeader;
    const Day firstAsked = DayOf(asked.first);
    const Day lastAsked = DayOf(asked.last);
    const auto append = [&](const StoredLine& kept) {
        text += TextFile::kLineBreak;
        text.append(stored.substr(kept.begin, kept.size));
    };
    const auto keep = [&](const StoredLine& kept) {
        append(kept);
        if (kept.kind == LineKind::Record && kept.day >= firstAsked && kept.day <= lastAsked)
            ++merged.kept;
    };
    for (auto bar = bars.begin(); bar != bars.end(); ++bar) {
        const Day day = DayOf(bar->date);
        for (; line.Valid() && line->day < day; line.Advance())
            keep(*line);
        text += TextFile::kLineBreak;
        const std::size_t recordAt = text.size();
        merged.rescaled = AppendRecordOfBar(text, *bar) || merged.rescaled;
        ++merged.written;
        const std::size_t recordSize = text.size() - recordAt;
        std::optional<std::string_view> was;
        // The stored lines of the bar's day: a record gives way, a damaged line is set aside, an
        // undated line still follows.
        for (; line.Valid() && line->day == day; line.Advance()) {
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
    for (; line.Valid(); line.Advance())
        keep(*line);
}

// Empties `merged`, keeping the room its text had.
void Clear(MergedFile& merged) {
    std::string text = std::move(merged.text);
    text.clear();
    merged = MergedFile{};
    merged.text = std::move(text);
}

} // namespace

MergedFile MergeWithStored(std::string_view stored, const std::vector<Bar>& bars, DateRange asked) {
    MergedFile merged;
    MergeWithStored(stored, bars, asked, merged);
    return merged;
}

void MergeWithStored(std::string_view stored, const std::vector<Bar>& bars, DateRange asked,
                     MergedFile& merged) {
    // Files are nearly always in date order: their lines are read as the merge goes, and only a
    // file found out of order is read again and sorted.
    Clear(merged);
    InOrderLines inOrder(stored);
    MergeLines(stored, inOrder, bars, asked, merged);
    if (!inOrder.OutOfOrder())
        return;
    Clear(merged);
    const std::vector<StoredLine> lines = SortedStoredLines(stored);
    SortedLines sorted(lines);
    MergeLines(stored, sorted, bars, asked, merged);
}

} // namespace tessaly
