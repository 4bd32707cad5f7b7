// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/progress.h"
#include "core/calendar/symbolmarkets.h"
#include "core/datafile/regularfile.h"
#include "core/health/finding.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The findings of one data file, in date order.
struct SecurityHealth {
    std::string symbol;
    std::string fileName;
    std::vector<Finding> findings;
    // The file's size and time when the check read it; none when it could not be read.
    std::optional<FileStamp> stamp{};
};

struct HealthOptions {
    std::vector<FindingKind> kinds{}; // the kinds to report; every kind when empty
    std::chrono::year_month_day today{};
    // Told after each file; a cancel ends the reading, and the files read so far are judged.
    Progress* progress = nullptr;
    // Holes confirmed by an earlier healing (see ConfirmedHoles) are reported too.
    bool withConfirmed = false;
    // The markets the symbol database gives its symbols, asked before a symbol's form.
    const SymbolMarkets* markets = nullptr;
};

// Checks the data files `fileNames` of `folder` (every data file of it when the list is empty), in
// that order. Each history is checked on its own (records, prices, dating, staleness) and against
// its market's trading calendar and the other securities of the same market in the folder: a
// missing session is a hole unless none of at least three of them has a record that day (a closure
// the calendar does not know), a weekday the calendar does not call a session is one where most of
// them have a record, and a record on a holiday is `closed` when no other security has one.
// A file that cannot be read is an `unreadable` finding. A cancelled check gives the files read
// before it.
std::vector<SecurityHealth> CheckFolderHealth(const std::filesystem::path& folder,
                                              const std::vector<std::string>& fileNames,
                                              const HealthOptions& options);

} // namespace tessaly
