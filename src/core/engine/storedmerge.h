// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/quotesource.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The days a request asked for, both included.
struct DateRange {
    std::chrono::year_month_day first{};
    std::chrono::year_month_day last{};
};

// A line of a data file that did not read as a record and lost its place: the source's bar for its
// day took it.
struct SetAsideLine {
    std::chrono::year_month_day day{};
    std::string text{};

    bool operator==(const SetAsideLine&) const = default;
};

// A data file's new content after a download, and what the merge kept and set aside.
struct MergedFile {
    // The header, then each line after a line break, oldest first; no line break after the last.
    std::string text;
    // The records of the answer written.
    int written = 0;
    // The days of the records the file gained or that now read differently, oldest first: written
    // records whose day the file had no record of, or whose stored record had other text.
    std::vector<std::chrono::year_month_day> changedDays;
    // The stored record of the newest changed day (nullopt for a day the file gained).
    std::optional<std::string> lastChangedWas;
    // Stored records of days in the range asked for that the answer has no bar for; they stay.
    int kept = 0;
    // At least one record was rescaled to adjusted prices.
    bool rescaled = false;
    std::vector<SetAsideLine> setAside;
};

// Merges clean bars (oldest first, one per date, see CleanBars) into `stored`, the data file's
// content as read (empty for a new file). A bar takes the place of the stored record of its day;
// every other stored record stays, and the whole comes out in date order, records out of order
// sorted into it. Any line break (CR LF, LF or a lone CR) ends a line. The first line is the header
// unless it reads as a record, and is written as kSecurityFileHeader; blank lines and repeated
// headers carry nothing and go. A line that does not read as a record keeps its place: by its date
// when that reads, else right after the line it followed; one whose day the answer has is set aside.
MergedFile MergeWithStored(std::string_view stored, const std::vector<Bar>& bars, DateRange asked);
// The same into `merged`, whose text keeps its room for a caller that merges file after file.
void MergeWithStored(std::string_view stored, const std::vector<Bar>& bars, DateRange asked,
                     MergedFile& merged);

} // namespace tessaly
