// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of single records: impossible bars, their order, unreadable lines, dating.
#include "core/datafile/calendar.h"
#include "core/health/historychecks.h"

#include <algorithm>
#include <string>

namespace tessaly {

using namespace std::chrono;

namespace {

// What is impossible about a bar; nullptr when nothing is.
const char* BarFault(const StoredBar& bar) {
    // The conditions and bounds are those of IsPossibleBar, tested one at a time, so the first
    // that fails names the fault; for a bar with several faults a price of zero or below is named
    // first.
    if (bar.open <= 0 || bar.high <= 0 || bar.low <= 0 || bar.close <= 0)
        return "a price of zero or below";
    if (bar.high * (1 + kBarRounding) < std::max(bar.open, bar.close))
        return "high below open or close";
    // Low may lie up to half a percent above the smaller of open and close: with open 10 a low of
    // 10.04 passes and 10.06 does not.
    if (bar.low > std::min(bar.open, bar.close) * (1 + kBarRounding))
        return "low above open or close";
    if (bar.low > bar.high)
        return "low above high";
    if (bar.volume < 0)
        return "a negative volume";
    return nullptr;
}

std::string Count(std::size_t count, std::string_view one, std::string_view many) {
    // Count(1, "line", "lines") gives "1 line", Count(3, "line", "lines") gives "3 lines".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

void CheckBars(const std::vector<StoredBar>& bars, const ScreenedBars& screen,
               std::vector<Finding>& findings) {
    const auto& impossible = screen.impossible;
    // ScreenBars appends indices in ascending order, so a run is a stretch of consecutive indices:
    // {4, 5, 6, 9} gives one finding for bars 4 to 6 and one for bar 9.
    for (std::size_t k = 0; k < impossible.size();) {
        // A run of impossible bars one after another.
        std::size_t end = k + 1;
        while (end < impossible.size() && impossible[end] == impossible[end - 1] + 1)
            ++end;
        const std::size_t first = impossible[k];
        const std::size_t count = end - k;
        // Each listed bar failed IsPossibleBar, whose conditions BarFault shares, so a fault is
        // found when `screen` was made by ScreenBars from these same bars; only the first bar's
        // fault is named.
        const char* const fault = BarFault(bars[first]);
        const std::string detail =
            count == 1 ? std::string(fault)
                       : Count(count, "impossible bar", "impossible bars") + ", the first with " + fault;
        findings.push_back({FindingKind::Bar, bars[first].date, bars[impossible[end - 1]].date, detail});
        k = end;
    }
}

void CheckOrder(const StoredHistory& history, std::vector<Finding>& findings) {
    const auto& bars = history.bars;
    const auto& dates = history.days;
    // `days` and `bars` are read at the same index, so they must hold the same records in file
    // order; each record is compared only with the one just before it.
    for (std::size_t i = 1; i < dates.size(); ++i) {
        if (dates[i] > dates[i - 1])
            continue;
        // An equal date is a duplicate; an earlier one is a step back, reported from the earlier
        // date to the later one before it.
        if (dates[i] == dates[i - 1])
            findings.push_back({FindingKind::Order, bars[i].date, bars[i].date, "the date is there twice"});
        else
            findings.push_back({FindingKind::Order, bars[i].date, bars[i - 1].date,
                                IsoText(bars[i].date) + " comes after " + IsoText(bars[i - 1].date)});
    }
}

void CheckUnreadable(const StoredHistory& history, std::vector<Finding>& findings) {
    const auto& lines = history.unreadable;
    const year_month_day first = history.bars.empty() ? year_month_day{} : history.bars.front().date;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t end = i + 1;
        // Lines following the same record are gathered only while they stand next to each other;
        // each group is one finding named by its first line's number.
        while (end < lines.size() && lines[end].after == lines[i].after)
            ++end;
        // Lines before any record have no `after` and are dated by the first record, or by a
        // default date when there is none.
        const year_month_day at = lines[i].after.value_or(first);
        const std::string detail =
            end - i == 1 ? "line " + std::to_string(lines[i].line) + " does not read as a record"
                         : Count(end - i, "line", "lines") + " from line " + std::to_string(lines[i].line) +
                               " do not read as records";
        findings.push_back({FindingKind::Unreadable, at, at, detail});
        i = end;
    }
}

void CheckPeriod(const std::vector<StoredBar>& bars, Periodicity periodicity,
                 std::vector<Finding>& findings) {
    // Daily records have no period to date by.
    if (periodicity == Periodicity::Daily)
        return;
    // A bar dated at the start of its period, or at its end.
    const auto early = [periodicity](year_month_day date) {
        // A weekly record is early on a Monday and late on a Thursday or Friday; a monthly one is
        // early on days 1 to 3 and late from day 25; other days count as neither.
        return periodicity == Periodicity::Weekly ? weekday{date} == Monday : date.day() <= day{3};
    };
    const auto late = [periodicity](year_month_day date) {
        if (periodicity == Periodicity::Weekly)
            return weekday{date} == Thursday || weekday{date} == Friday;
        return date.day() >= day{25};
    };
    const auto earlyCount =
        std::count_if(bars.begin(), bars.end(), [&](const auto& b) { return early(b.date); });
    const auto lateCount =
        std::count_if(bars.begin(), bars.end(), [&](const auto& b) { return late(b.date); });
    if (earlyCount == 0 || lateCount == 0)
        return;
    // The smaller kind is the odd one, late on a tie: 48 late and 2 early monthly records make the
    // early ones odd, and the detail ends "(2 of 50)".
    const bool fewerLate = lateCount <= earlyCount;
    const auto odd = [&](const StoredBar& b) { return fewerLate ? late(b.date) : early(b.date); };
    // Both searches find a bar because the odd kind's count is above zero; the finding spans the
    // first to the last odd bar.
    const auto firstOdd = std::find_if(bars.begin(), bars.end(), odd);
    const auto lastOdd = std::find_if(bars.rbegin(), bars.rend(), odd);
    const std::string period = periodicity == Periodicity::Weekly ? "weekly" : "monthly";
    const std::string ways = periodicity == Periodicity::Weekly ? "by their Monday and by the week's last day"
                                                                : "by the month's first day and by its last";
    findings.push_back({FindingKind::Period, firstOdd->date, lastOdd->date,
                        period + " records dated both " + ways + " (" +
                            std::to_string(std::min(earlyCount, lateCount)) + " of " +
                            std::to_string(bars.size()) + ")"});
}

} // namespace tessaly
