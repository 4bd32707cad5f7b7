// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/quotesource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The checks every bar of an answer passes before it is stored, whichever source sent it.

// Why a bar cannot be stored.
enum class BarFault {
    NoCalendarDate,
    PriceNotPositive, // a price zero, negative or not a number
    HighBelowLow,
    OpenOutsideRange,
    CloseOutsideRange,
    VolumeNotWhole, // negative, or no whole number (sources mark it negative)
    AdjustedCloseMissing,
};

// How far an open or a close may lie outside low..high, as a part of the price: some feeds round a
// close a cent outside the day's range.
inline constexpr double kRangeTolerance = 0.005;

// A price that can be stored: a finite number above zero.
bool IsPositive(double value);

// Why the bar cannot be stored; nullopt for one that can.
std::optional<BarFault> FaultOf(const Bar& bar);

// A bar of an answer that was not stored, and why.
struct DroppedBar {
    Bar bar;
    BarFault fault = BarFault::NoCalendarDate;

    bool operator==(const DroppedBar&) const = default;
};

// The date of a dropped bar as YYYY-MM-DD, written as sent even when it is no calendar date.
std::string DroppedDateText(const DroppedBar& dropped);
// What is wrong with it: "close 33 outside low..high 10..11", "a price zero or negative".
std::string FaultText(const DroppedBar& dropped);

// Sorts bars oldest first and keeps one per date: of the bars sent for a date the last one that can
// be stored (a service corrects a day by sending it again). Returns the dates left without any bar,
// each by the last bar sent for it, oldest first.
std::vector<DroppedBar> CleanBars(std::vector<Bar>& bars);

} // namespace tessaly
