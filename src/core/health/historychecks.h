// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/market.h"
#include "core/health/finding.h"
#include "core/health/storedhistory.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace tessaly {

// The checks of one history that need no other security. Each appends its findings.

// What one pass over the bars finds for the checks of bars and price levels: the steps of the closes
// and the few bars each of those checks must look at closer; most bars need nothing more.
struct ScreenedBars {
    // The step of each close from the one before as a factor: 0 for the first bar and where either
    // close is no price.
    std::vector<double> steps;
    std::vector<std::size_t> impossible; // the bars CheckBars reports
    std::vector<std::size_t> unitSteps;  // the steps of about 100 times or a hundredth
    std::vector<std::size_t> splitSteps; // other steps that come near a split ratio
    std::vector<std::size_t> bigMoves;   // the bars whose closes move by more than a tenth in and out
};
void ScreenBars(const std::vector<StoredBar>& bars, ScreenedBars& screen);
// How far high and low may miss open and close, as feeds round: half a percent.
inline constexpr double kBarRounding = 0.005;
// Whether a bar is possible: no price of zero or below, high and low around open and close, no
// negative volume (see CheckBars). Asked of every bar, in one expression the compiler can judge
// without a branch for each condition.
inline bool IsPossibleBar(const StoredBar& bar) {
    const double most = std::max(bar.open, bar.close);
    const double least = std::min(bar.open, bar.close);
    return !(bar.open <= 0 || bar.high <= 0 || bar.low <= 0 || bar.close <= 0 ||
             bar.high * (1 + kBarRounding) < most || bar.low > least * (1 + kBarRounding) ||
             bar.low > bar.high || bar.volume < 0);
}

// Impossible bars: a price of zero or below, high under the larger of open and close or low over
// the smaller (by more than half a percent, as feeds round), a negative volume. Runs of such bars
// are one finding.
void CheckBars(const std::vector<StoredBar>& bars, const ScreenedBars& screen,
               std::vector<Finding>& findings);
// Duplicate and backward dates.
void CheckOrder(const StoredHistory& history, std::vector<Finding>& findings);
// Lines that do not read as records; a run of them after one record is one finding.
void CheckUnreadable(const StoredHistory& history, std::vector<Finding>& findings);
// Weekly records dated both by their Monday and by the week's last day, or monthly ones both by
// the month's first day and by its last.
void CheckPeriod(const std::vector<StoredBar>& bars, Periodicity periodicity, std::vector<Finding>& findings);

// Runs of bars about 100 times (or a hundredth of) the bars on both sides: a switch between a
// currency's units, as between pence and pounds.
void CheckUnits(const std::vector<StoredBar>& bars, const ScreenedBars& screen,
                std::vector<Finding>& findings);
// A price level that steps by a split ratio (2, 3, 4, 5, 8, 10, 20, 3/2 or an inverse, within 3 %)
// from one bar to the next and holds: a split or reverse split left unadjusted.
void CheckSplits(const std::vector<StoredBar>& bars, const ScreenedBars& screen,
                 std::vector<Finding>& findings);
// A single bar far outside its neighbours, judged by the security's own recent moves, that the
// next bar undoes.
void CheckSpikes(const std::vector<StoredBar>& bars, const ScreenedBars& screen,
                 std::vector<Finding>& findings);

// The last record older than the market's last completed session before `today` by more than 3
// sessions (weeks, months). Without a market, weekdays count as sessions.
void CheckStale(const std::vector<std::chrono::sys_days>& dates, Periodicity periodicity,
                std::optional<Market> market, std::chrono::year_month_day today,
                std::vector<Finding>& findings);

} // namespace tessaly
