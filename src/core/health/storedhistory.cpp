// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/storedhistory.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/regularfile.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// The text of a regular file, read without waiting on a pipe or a device.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path) {
    const auto opened = OpenRegularFile(path);
    if (!opened)
        return std::nullopt;
    const int fd = opened.Value();
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0) {
        text.emplace(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t done = 0;
        while (done < text->size()) {
            const ssize_t got = ::read(fd, text->data() + done, text->size() - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        text->resize(done);
    }
    ::close(fd);
    return text;
}

// The next line of `text` from `at`, which moves past its end: "\r\n", "\n" and "\r" all end one.
std::string_view NextLine(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    at = end;
    if (at < text.size() && text[at] == '\r')
        ++at;
    if (at < text.size() && text[at] == '\n')
        ++at;
    return text.substr(start, end - start);
}

StoredBar BarOf(const RecordLine& record, std::chrono::year_month_day date) {
    return {date,
            ReadDecimal(record.fields[1]),
            ReadDecimal(record.fields[2]),
            ReadDecimal(record.fields[3]),
            ReadDecimal(record.fields[4]),
            ReadDecimal(record.fields[5])};
}

} // namespace

StoredHistory ParseStoredHistory(std::string_view text) {
    StoredHistory history;
    std::size_t at = 0;
    NextLine(text, at); // the header
    for (std::size_t number = 2; at < text.size(); ++number) {
        const std::string_view line = NextLine(text, at);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        const RecordLine record = SplitRecordLine(line);
        const auto date = IsReadableRecord(record) ? StoredDate(record.fields[0]) : std::nullopt;
        if (date)
            history.bars.push_back(BarOf(record, *date));
        else
            history.unreadable.push_back(
                {number, history.bars.empty() ? std::nullopt : std::optional(history.bars.back().date)});
    }
    return history;
}

std::optional<StoredHistory> ReadStoredHistory(const std::filesystem::path& path) {
    const auto text = ReadRegularFile(path);
    if (!text)
        return std::nullopt;
    return ParseStoredHistory(*text);
}

std::optional<Periodicity> PeriodicityOfBars(const std::vector<StoredBar>& bars) {
    if (bars.size() < 2)
        return std::nullopt;
    std::vector<int> gaps;
    gaps.reserve(bars.size() - 1);
    for (std::size_t i = 1; i < bars.size(); ++i)
        gaps.push_back(static_cast<int>(
            (std::chrono::sys_days{bars[i].date} - std::chrono::sys_days{bars[i - 1].date}).count()));
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    const int middle = gaps[gaps.size() / 2];
    if (middle <= 4)
        return Periodicity::Daily;
    return middle <= 10 ? Periodicity::Weekly : Periodicity::Monthly;
}

} // namespace tessaly
