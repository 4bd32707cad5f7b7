// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barcheck.h"

#include "core/engine/barrecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessaly {

namespace {

// Whether `date` is a day of the calendar; the length of its month is asked only for a day after the
// 28th.
bool IsCalendarDate(std::chrono::year_month_day date) {
    const auto day = static_cast<unsigned>(date.day());
    return date.year().ok() && date.month().ok() && day >= 1 && (day <= 28 || date.ok());
}

bool WithinRange(double price, const Bar& bar) {
    return price >= bar.low * (1 - kRangeTolerance) && price <= bar.high * (1 + kRangeTolerance);
}

// Sorts bars oldest first, keeping the order of bars of one date. Services send their bars in
// order, mostly newest first; those are turned round rather than sorted.
void SortByDate(std::vector<Bar>& bars) {
    const auto newestFirst = [](const Bar& a, const Bar& b) { return a.date <= b.date; };
    const auto older = [](const Bar& a, const Bar& b) { return a.date < b.date; };
    if (std::adjacent_find(bars.begin(), bars.end(), newestFirst) == bars.end())
        std::reverse(bars.begin(), bars.end());
    else if (!std::is_sorted(bars.begin(), bars.end(), older))
        std::stable_sort(bars.begin(), bars.end(), older);
}

std::string RangeText(const Bar& bar) {
    return PriceText(bar.low) + ".." + PriceText(bar.high);
}

} // namespace

bool IsPositive(double value) {
    return std::isfinite(value) && value > 0;
}

std::optional<BarFault> FaultOf(const Bar& bar) {
    if (!IsCalendarDate(bar.date))
        return BarFault::NoCalendarDate;
    if (!IsPositive(bar.open) || !IsPositive(bar.high) || !IsPositive(bar.low) || !IsPositive(bar.close))
        return BarFault::PriceNotPositive;
    if (bar.high < bar.low)
        return BarFault::HighBelowLow;
    if (!WithinRange(bar.open, bar))
        return BarFault::OpenOutsideRange;
    if (!WithinRange(bar.close, bar))
        return BarFault::CloseOutsideRange;
    if (bar.volume < 0)
        return BarFault::VolumeNotWhole;
    if (!std::isfinite(bar.adjustedClose))
        return BarFault::AdjustedCloseMissing;
    return std::nullopt;
}

std::string DroppedDateText(const DroppedBar& dropped) {
    const auto& date = dropped.bar.date;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string FaultText(const DroppedBar& dropped) {
    const Bar& bar = dropped.bar;
    switch (dropped.fault) {
    case BarFault::NoCalendarDate:
        return "no calendar date";
    case BarFault::PriceNotPositive:
        return "a price zero, negative or missing";
    case BarFault::HighBelowLow:
        return "high " + PriceText(bar.high) + " below low " + PriceText(bar.low);
    case BarFault::OpenOutsideRange:
        return "open " + PriceText(bar.open) + " outside low..high " + RangeText(bar);
    case BarFault::CloseOutsideRange:
        return "close " + PriceText(bar.close) + " outside low..high " + RangeText(bar);
    case BarFault::VolumeNotWhole:
        return "volume not a whole number of zero or more";
    case BarFault::AdjustedCloseMissing:
        break;
    }
    return "no adjusted close";
}

std::vector<DroppedBar> CleanBars(std::vector<Bar>& bars) {
    SortByDate(bars);
    std::vector<DroppedBar> dropped;
    // Nearly always each bar has a day of its own and is usable: those before the first that is not
    // stay where they are.
    auto group = bars.begin();
    while (group != bars.end() && (group + 1 == bars.end() || group[1].date != group->date) &&
           !FaultOf(*group))
        ++group;
    auto kept = group;
    while (group != bars.end()) {
        const auto next = std::find_if(group, bars.end(),
                                       [date = group->date](const Bar& bar) { return bar.date != date; });
        const auto usable = std::find_if(std::make_reverse_iterator(next), std::make_reverse_iterator(group),
                                         [](const Bar& bar) { return !FaultOf(bar); });
        if (usable != std::make_reverse_iterator(group))
            *kept++ = *usable;
        else
            dropped.push_back({*std::prev(next), *FaultOf(*std::prev(next))});
        group = next;
    }
    bars.erase(kept, bars.end());
    return dropped;
}

} // namespace tessaly
