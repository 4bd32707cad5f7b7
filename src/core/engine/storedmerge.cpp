// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/storedmerge.h"

#include "core/base/clock.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/storedlines.h"
#include "core/datafile/textfile.h"
#include "core/engine/barrecords.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tessaly {

namespace {

using Day = std::int32_t;

// The day of undated lines before the first dated one: they stay at the top.
constexpr Day kBeforeAll = std::numeric_limits<Day>::min();

// A line whose date reads as a stored date and that has not been judged yet is a record or a damaged
// line; most never need judging, as the record that takes their day has the same text.
enum class LineKind : std::uint8_t { Record, Damaged, Undated, Unjudged };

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

// What a line of a day is, as StoredLineReader would judge it: a record, or a damaged line.
LineKind Judged(std::string_view line) {
    RecordLine record;
    return ReadsAsRecord(line, record) ? LineKind::Record : LineKind::Damaged;
}

// The stored lines worth keeping, one at a time in file order; the first line goes as the header
// unless it is a record. CR LF, LF and a lone CR each end a line, and a line break after the last
// line adds no line.
class StoredLineReader {
public:
    explicit StoredLineReader(std::string_view stored)
        : stored_(stored)
        , currentYear_(Clock::Instance().Today().year())
        , dates_(currentYear_) {}

    // The next line worth keeping into `line`; false at the end of the text.
    bool Next(StoredLine& line) {
        while (at_ < stored_.size()) {
            if (!first_ && TakeDatedLine(line))
                return true;
            const std::size_t begin = at_;
            const std::size_t size = NextLineSize();
            if (Take(begin, size, line))
                return true;
        }
        return false;
    }

private:
    // The size of the line at at_, which then moves past its line break: a CR, an LF or both. The
    // line has none before `from`.
    std::size_t NextLineSize(const char* from = nullptr) {
        const char* const data = stored_.data();
        const std::size_t begin = at_;
        const char* const start = from != nullptr ? from : data + at_;
        const auto end = static_cast<std::size_t>(LineEnd(start, data + stored_.size()) - data);
        const bool both = end + 1 < stored_.size() && data[end] == '\r' && data[end + 1] == '\n';
        at_ = end + (both ? 2 : 1);
        return end - begin;
    }

    // A line after the first that starts with a stored date other than 29 February and a comma,
    // left unjudged: it is a record or a damaged line of that day, neither blank nor a header. False,
    // at_ left alone, for any other line.
    bool TakeDatedLine(StoredLine& kept) {
        const char* p = stored_.data() + at_;
        std::chrono::year_month_day date;
        std::chrono::sys_days day;
        if (!dates_.Read(p, stored_.data() + stored_.size(), date, day))
            return false;
        const std::size_t begin = at_;
        const std::size_t size = NextLineSize(p);
        previous_ = static_cast<Day>(day.time_since_epoch().count());
        kept = {previous_, LineKind::Unjudged, begin, size};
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
    PlainDateReader dates_;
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
    const auto textOf = [stored](const StoredLine& line) { return stored.substr(line.begin, line.size); };
    const auto keep = [&](const StoredLine& kept) {
        append(kept);
        if (kept.day >= firstAsked && kept.day <= lastAsked &&
            (kept.kind == LineKind::Unjudged ? Judged(textOf(kept)) : kept.kind) == LineKind::Record)
            ++merged.kept;
    };
    for (auto bar = bars.begin(); bar != bars.end(); ++bar) {
        const Day day = DayOf(bar->date);
        for (; line.Valid() && line->day < day; line.Advance())
            keep(*line);
        const std::size_t recordAt = text.size() + TextFile::kLineBreak.size();
        bool usualShape = false;
        merged.rescaled = AppendRecordOfBar(text, TextFile::kLineBreak, *bar, usualShape) || merged.rescaled;
        ++merged.written;
        const std::size_t recordSize = text.size() - recordAt;
        const auto record = [&] { return std::string_view(text).substr(recordAt, recordSize); };
        // The stored record the bar takes the place of: the first of the record's own text, else the
        // last of its day.
        std::optional<std::string_view> was;
        bool unchanged = false;
        // The stored lines of the bar's day: a record gives way, a damaged line is set aside, an
        // undated line still follows. A line of the record's own text is what the record is.
        for (; line.Valid() && line->day == day; line.Advance()) {
            const std::string_view stored = textOf(*line);
            LineKind kind = line->kind;
            const bool compared = kind == LineKind::Unjudged && usualShape;
            const bool same = compared && stored == record();
            if (kind == LineKind::Unjudged)
                kind = same ? LineKind::Record : Judged(stored);
            if (kind == LineKind::Undated) {
                append(*line);
            } else if (kind == LineKind::Damaged) {
                merged.setAside.push_back({bar->date, std::string(stored)});
            } else if (!unchanged) {
                was = stored;
                unchanged = compared ? same : stored == record();
            }
        }
        if (!unchanged) {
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
