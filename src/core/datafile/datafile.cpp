// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datafile.h"

#include "core/base/clock.h"
#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/regularfile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

namespace tessaly {

namespace {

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

} // namespace

std::string_view FirstField(std::string_view line) {
    return line.substr(0, line.find(','));
}

// Each pass drops one field and its comma: Field("a,b,c", 1) is b, and Field("a,b", 3) runs out of
// commas and is empty.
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
    const Result<int, OpenError> opened = OpenRegularFile(path);
    if (!opened)
        return false;
    // Once fdopen succeeds the FILE owns the descriptor and fclose closes it; when fdopen fails
    // nothing owns it, hence the close below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(opened.Value(), "rb"), &std::fclose);
    if (!file) {
        ::close(opened.Value());
        return false;
    }
    // One byte past the header is read so the first line can be told to end there: either the file
    // ends right after the header or the next byte is CR or LF; a longer first line fails.
    std::array<char, kSecurityFileHeader.size() + 1> start{};
    const std::size_t got = std::fread(start.data(), 1, start.size(), file.get());
    const std::string_view text(start.data(), got);
    return text.starts_with(kSecurityFileHeader) &&
           (got == kSecurityFileHeader.size() || IsLineBreak(text.back()));
}

std::string FirstDateOfLines(const std::optional<std::string_view>& header,
                             const std::optional<std::string_view>& firstRecord) {
    // A first record without a comma also gives an empty text, where FirstField would return the
    // whole line.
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
    // For a header-only file the last line is the header, so the result is its first field, Date,
    // not an empty text.
    const std::string& last = tail.lines.back().text;
    const auto comma = last.find(',');
    return comma == std::string::npos ? std::string{} : last.substr(0, comma);
}

std::string GetLastDate(TextFile& file) {
    return LastDateOfTail(file.ReadTail(kTailForLastDate));
}

std::int64_t GetRecordCount(TextFile& file) {
    const std::uint64_t lines = file.CountLines();
    // The header is not counted; a file with no line gives 0 rather than -1.
    return lines == 0 ? 0 : static_cast<std::int64_t>(lines - 1);
}

std::optional<Periodicity> PeriodicityOfTail(const TextFile::Tail& tail) {
    auto first = tail.lines.begin();
    // The first line is the header only when the tail reaches the file's start; otherwise every
    // line is a record.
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
    // nth_element puts the median in place without sorting the rest. Monday to Friday then Monday
    // gives gaps 1, 1, 1, 1, 3; the third of five is 1, so daily. Of ten gaps the fifth smallest
    // is taken.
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
        // Field 1 is the open and field 4 the close; a rise is +, a fall -, no change =.
        const double open = ReadDecimal(Field(line->text, 1));
        const double close = ReadDecimal(Field(line->text, 4));
        const double change = close - open;
        trend += change > 0 ? '+' : (change < 0 ? '-' : '=');
    }
    // With fewer than five records the = padding goes at the end: three records of +, -, + give
    // +-+==.
    trend.resize(5, '=');
    return trend;
}

std::string GetTrend(TextFile& file) {
    return TrendOfTail(file.ReadTail(kTailForTrend));
}

bool ReplaceLastRecord(TextFile& file, std::string_view text) {
    text = TrimLineBreaksAtEnd(TrimLineBreaksAtStart(text));
    // Two lines are enough to tell a file with a header only, one line reaching the start, from
    // one with a record to replace.
    const TextFile::Tail tail = file.ReadTail(2);
    if (tail.lines.empty()) {
        // A file without even a header: give the record one, so it is not read as the header.
        return file.Rewrite(0, std::string(kSecurityFileHeader) + std::string(TextFile::kLineBreak) +
                                   std::string(text));
    }
    if (tail.reachesStart && tail.lines.size() == 1) {
        // Header only: the record goes on its own line after it.
        const std::uint64_t size = file.Size();
        // A line break is added only when the file does not already end with one, so no blank line
        // comes between.
        const bool breakAfterHeader = file.EndsWithLineBreak();
        std::string block = breakAfterHeader ? std::string{} : std::string(TextFile::kLineBreak);
        block += text;
        return file.Rewrite(size, block);
    }
    // Past the cases above the last line is a record, and its offset is where Rewrite starts.
    return file.Rewrite(tail.lines.back().offset, text);
}

bool AppendRecords(TextFile& file, std::string_view text) {
    text = TrimLineBreaksAtEnd(text);
    // An empty block writes nothing and counts as success.
    if (text.empty())
        return true;
    if (file.EndsWithLineBreak())
        text = TrimLineBreaksAtStart(text); // the file's own line break already ends its last line
    // Otherwise the block's own leading line break ends the file's last line before the new
    // records.
    return file.Rewrite(file.Size(), text);
}

bool CreateWithHeader(TextFile& file, std::string_view text) {
    // Trailing line breaks are dropped, so the file ends without one; the block's leading line
    // break is what puts the first record after the header.
    text = TrimLineBreaksAtEnd(text);
    std::string content(kSecurityFileHeader);
    content += text;
    return file.Rewrite(0, content);
}

} // namespace tessaly
