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
    // Bit i % 64 of word i / 64 for the day `first` + i: whole words, so that the days with a
    // record are found a word at a time.
    std::vector<std::uint64_t> present;

    static DaysOfRecords Of(std::size_t index, std::optional<Market> market, Periodicity periodicity,
                            const std::vector<std::chrono::sys_days>& dates);
    bool Has(std::chrono::sys_days day) const;
    bool Empty() const { return present.empty(); }
    // The days from the first record to the last; 0 when there is none.
    std::size_t DayCount() const {
        return Empty() ? 0 : static_cast<std::size_t>((last - first).count()) + 1;
    }
    // Whether there is a record on day `first` + `offset`, `offset` being below DayCount().
    bool HasAt(std::size_t offset) const { return ((present[offset / 64] >> (offset % 64)) & 1U) != 0; }
};

// For each market, how many of the daily histories checked together have a record on a day, and
// how many run across it (their first record on or before it, their last on or after).
class MarketDays {
public:
    // The counts of one market, day by day.
    struct Counts {
        std::chrono::sys_days start{};
        std::vector<std::int32_t> having;
        std::vector<std::int32_t> covering;

        int Having(std::chrono::sys_days day) const { return At(having, day); }
        int Covering(std::chrono::sys_days day) const { return At(covering, day); }

    private:
        int At(const std::vector<std::int32_t>& counts, std::chrono::sys_days day) const {
            if (day < start)
                return 0;
            const auto index = static_cast<std::size_t>((day - start).count());
            return index < counts.size() ? counts[index] : 0;
        }
    };

    explicit MarketDays(const std::vector<DaysOfRecords>& histories);
    // The counts of `market`, for one history's many days; nullptr when no daily history of it was
    // checked, which has none on any day.
    const Counts* Of(std::optional<Market> market) const;

private:
    static int Key(std::optional<Market> market) { return market ? static_cast<int>(*market) : -1; }
    std::map<int, Counts> counts_;
};

// The holes of one history (sessions, weeks or months without a record between its first and last)
// and its records on days its market was closed, judged with the other histories of its market.
void FindHolesAndClosedDays(const DaysOfRecords& history, const MarketDays& markets,
                            std::vector<Finding>& findings);

} // namespace tessaly
