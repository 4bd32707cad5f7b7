// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/library/chartseries.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

// Round values for a price or volume axis, with the text each is labelled with.
struct PriceTicks {
    std::vector<double> values;
    std::vector<std::string> labels;
    // Decimals that write every value exactly (0 for a step of 10, 2 for a step of 0.05).
    int decimals = 0;
};

// At most `maxCount` round values inside [low, high], evenly spaced: multiples of 1, 2 or 5 times
// a power of ten; none for an empty or non-finite interval.
PriceTicks ChoosePriceTicks(double low, double high, int maxCount);
// Round values inside [low, high] for a logarithmic axis, no closer to each other on that axis than
// a `maxCount`th of it: 1, 2 and 5 (or 1, 2, 3 and 5, or 1 to 9) times powers of ten, every tenfold,
// or every few tenfolds over a wide range, the evenly spaced values of ChoosePriceTicks over a
// narrow one. None unless
// 0 < low < high.
PriceTicks ChooseLogPriceTicks(double low, double high, int maxCount);
// Round volumes above 0 up to `high`, labelled shortly ("500K", "1.5M", "2B").
PriceTicks ChooseVolumeTicks(double high, int maxCount);
// A tick value written with `decimals` decimals.
std::string FormatTick(double value, int decimals);
// A volume with thousands, millions and billions abbreviated: "750", "12.5K", "3M", "1.2B".
std::string FormatVolume(double value);

struct DateTick {
    // The index of the bar the tick stands at.
    std::size_t bar = 0;
    std::string label;
};

// How a whole date is written; the stored form ("5-Jan-05") when none is given.
using DayText = std::function<std::string(std::chrono::year_month_day)>;

// Calendar-aligned ticks among the bars [first, last) of `bars`: every bar or every other one,
// then the first bar of each week, month, quarter, year or decade, the finest kind that leaves
// about `maxCount` labels. Days and weeks read as `dayText` writes them, months "Jan-05", years
// "2005".
std::vector<DateTick> ChooseDateTicks(std::span<const PriceBar> bars, std::size_t first, std::size_t last,
                                      int maxCount, const DayText& dayText = {});

} // namespace tessaly
