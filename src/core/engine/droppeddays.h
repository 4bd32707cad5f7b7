// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/periodicity.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace tessaly {

// The days whose bars downloads dropped as bad, as the health journal remembers them by data file:
// holes an update asks for again. Without an exchange calendar to tell which days a file lacks, a
// dropped day is asked for again while it lies among the last ten sessions of its file.
class DroppedDays {
public:
    static constexpr int kSessions = 10;

    // Takes the dropped days the journal at `journal` holds, in place of any taken before.
    void Load(const std::filesystem::path& journal);
    bool Empty() const { return days_.empty(); }
    bool Remembers(const std::filesystem::path& file) const;
    // The earliest day dropped from `file` that lies among the kSessions sessions of the periodicity
    // ending with `last` (weekdays for daily files) before `last` and is none of `present`.
    std::optional<std::chrono::year_month_day>
    EarliestHole(const std::filesystem::path& file, std::chrono::year_month_day last, Periodicity periodicity,
                 const std::vector<std::chrono::year_month_day>& present) const;

private:
    // Each file's days, oldest first, once each.
    std::map<std::filesystem::path, std::vector<std::chrono::year_month_day>> days_;
};

// The first day of the sessions of `periodicity` ending with the one of `last`, `sessions` of them:
// the tenth weekday back for daily files (`last` the first when it is one), the Monday nine weeks
// before for weekly ones, the first of the month nine months before for monthly ones.
std::chrono::year_month_day FirstOfSessions(std::chrono::year_month_day last, Periodicity periodicity,
                                            int sessions);

} // namespace tessaly
