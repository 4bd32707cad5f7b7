// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/periodicity.h"
#include "core/datafile/regularfile.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One record of a data file as a check reads it.
struct StoredBar {
    std::chrono::year_month_day date{};
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
};

// A line of a data file that does not read as a record, placed by the record before it.
struct UnreadableLine {
    std::size_t line = 0; // counted from 1, the header being line 1
    std::optional<std::chrono::year_month_day> after;
};

// The history of one data file in file order: its readable records and the lines that are not.
struct StoredHistory {
    std::vector<StoredBar> bars;
    // The date of each bar as a count of days, for the checks that compare and count dates.
    std::vector<std::chrono::sys_days> days;
    std::vector<UnreadableLine> unreadable;
    // The file's size and time when it was read (set by StoredHistoryReader).
    FileStamp stamp{};
};

// The history in the text of a data file, header included, into `history` (emptied first, its
// memory kept). A line is a record exactly when RecordReader reads it as one; its date is read with
// `currentYear` deciding the century, its numbers as ReadDecimal reads them. The usual line is read
// in one pass; any other goes to the general reading.
void ParseStoredHistory(std::string_view text, std::chrono::year currentYear, StoredHistory& history);

// Reads the histories of many data files one after another with one read of each into a buffer
// kept from file to file, so a check of a folder allocates nothing per line and little per file.
class StoredHistoryReader {
public:
    explicit StoredHistoryReader(std::chrono::year currentYear)
        : currentYear_(currentYear) {}

    // The history of the file at `path`, valid until the next Read; nullptr when it cannot be opened
    // or is no regular file.
    const StoredHistory* Read(const std::filesystem::path& path);

private:
    std::chrono::year currentYear_;
    std::string text_;
    StoredHistory history_;
};

// The periodicity the gaps between the records tell (the middle gap: up to 4 days is daily, up
// to 10 weekly, else monthly); nullopt with fewer than two records.
std::optional<Periodicity> PeriodicityOfBars(const std::vector<StoredBar>& bars);
// The same for the dates of the bars as counts of days.
std::optional<Periodicity> PeriodicityOfDays(const std::vector<std::chrono::sys_days>& days);

} // namespace tessaly
