// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/library/chartseries.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessaly {

// How much of a security's history the chart opens on: the last month, three months, six months,
// year or five years up to the last record, or all of it.
enum class ChartPeriod { OneMonth, ThreeMonths, SixMonths, OneYear, FiveYears, All };

inline constexpr std::array<ChartPeriod, 6> kChartPeriods = {ChartPeriod::OneMonth,  ChartPeriod::ThreeMonths,
                                                             ChartPeriod::SixMonths, ChartPeriod::OneYear,
                                                             ChartPeriod::FiveYears, ChartPeriod::All};

// The short name a range button shows and the settings keep: "1M", "3M", "6M", "1Y", "5Y", "All".
std::string_view ChartPeriodText(ChartPeriod period);
std::optional<ChartPeriod> ChartPeriodFromText(std::string_view text);

// The index of the first of `bars` (oldest first) inside `period` counted back from the last bar's
// date; 0 for All and for a history shorter than the period.
std::size_t FirstBarOfPeriod(const std::vector<PriceBar>& bars, ChartPeriod period);

} // namespace tessaly
