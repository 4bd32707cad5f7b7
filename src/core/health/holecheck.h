// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/market.h"
#include "core/datafile/periodicity.h"
#include "core/health/finding.h"
#include "core/health/storedhistory.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tessaly {

// The days on which one history has a record, one flag a day from its first record to its last.
struct DaysOfRecords {
    std::size_t index = 0; // of the history among those checked together
    std::optional<Market> market;
    Periodicity periodicity = Periodicity::Daily;
    std::chrono::sys_days first{};
    std::chrono::sys_days last{};
    std::vector<bool> present;

    static DaysOfRecords Of(std::size_t index, std::optional<Market> market, Periodicity periodicity,
                            const std::vector<StoredBar>& bars);
    bool Has(std::chrono::sys_days day) const;
    bool Empty() const { return present.empty(); }
};

// For each market, how many of the daily histories checked together have a record on a day, and
// how many run across it (their first record on or before it, their last on or after).
class MarketDays {
public:
    explicit MarketDays(const std::vector<DaysOfRecords>& histories);
    int Having(std::optional<Market> market, std::chrono::sys_days day) const;
    int Covering(std::optional<Market> market, std::chrono::sys_days day) const;

private:
    struct Counts {
        std::chrono::sys_days start{};
        std::vector<std::int32_t> having;
        std::vector<std::int32_t> covering;
    };
    static int Key(std::optional<Market> market) { return market ? static_cast<int>(*market) : -1; }
    std::map<int, Counts> counts_;
};

// The holes of one history (sessions, weeks or months without a record between its first and last)
// and its records on days its market was closed, judged with the other histories of its market.
void FindHolesAndClosedDays(const DaysOfRecords& history, const MarketDays& markets,
                            std::vector<Finding>& findings);

} // namespace tessaly
