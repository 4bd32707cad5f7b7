// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/periodicity.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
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
    std::vector<UnreadableLine> unreadable;
};

// Reads `path` whole; nullopt when it cannot be opened or is no regular file.
std::optional<StoredHistory> ReadStoredHistory(const std::filesystem::path& path);
// The same from the text of a data file, header included.
StoredHistory ParseStoredHistory(std::string_view text);

// The periodicity the gaps between the records tell (the middle gap: up to 4 days is daily, up
// to 10 weekly, else monthly); nullopt with fewer than two records.
std::optional<Periodicity> PeriodicityOfBars(const std::vector<StoredBar>& bars);

} // namespace tessaly
