// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/chartperiod.h"

#include <algorithm>
#include <chrono>

namespace tessaly {

namespace {

// The months a period spans. All gives 0, which FirstBarOfPeriod reads as the whole history.
int MonthsOf(ChartPeriod period) {
    switch (period) {
    case ChartPeriod::OneMonth:
        return 1;
    case ChartPeriod::ThreeMonths:
        return 3;
    case ChartPeriod::SixMonths:
        return 6;
    case ChartPeriod::OneYear:
        return 12;
    case ChartPeriod::FiveYears:
        return 60;
    case ChartPeriod::All:
        break;
    }
    return 0;
}

// `months` before `date`; a day the earlier month lacks (31 March to February) becomes its last.
std::chrono::year_month_day MonthsBefore(std::chrono::year_month_day date, int months) {
    // year_month arithmetic rolls the year over: March 2025 less 3 months is December 2024.
    const std::chrono::year_month month =
        std::chrono::year_month(date.year(), date.month()) - std::chrono::months(months);
    const std::chrono::day last =
        std::chrono::year_month_day_last(month.year(), std::chrono::month_day_last(month.month())).day();
    return {month.year(), month.month(), std::min(date.day(), last)};
}

} // namespace

std::string_view ChartPeriodText(ChartPeriod period) {
    switch (period) {
    case ChartPeriod::OneMonth:
        return "1M";
    case ChartPeriod::ThreeMonths:
        return "3M";
    case ChartPeriod::SixMonths:
        return "6M";
    case ChartPeriod::OneYear:
        return "1Y";
    case ChartPeriod::FiveYears:
        return "5Y";
    case ChartPeriod::All:
        break;
    }
    // Values outside the enum also come out as "All".
    return "All";
}

// Only the exact short names match, case included. Anything else, empty text too, gives nullopt.
std::optional<ChartPeriod> ChartPeriodFromText(std::string_view text) {
    for (ChartPeriod period : kChartPeriods)
        if (ChartPeriodText(period) == text)
            return period;
    return std::nullopt;
}

// A year up to 10-Dec-26 begins on 11-Dec-25: the bar of 10-Dec-25 is left out.
std::size_t FirstBarOfPeriod(const std::vector<PriceBar>& bars, ChartPeriod period) {
    const int months = MonthsOf(period);
    // With no months, or no bars, every bar is in the period.
    if (months == 0 || bars.empty())
        return 0;
    const std::chrono::sys_days start = MonthsBefore(bars.back().date, months);
    // The bars are oldest first, so those dated on or before start form a prefix, and
    // partition_point finds its end by binary search. A history beginning after start gives 0.
    const auto first = std::partition_point(bars.begin(), bars.end(), [start](const PriceBar& bar) {
        return std::chrono::sys_days(bar.date) <= start;
    });
    return static_cast<std::size_t>(first - bars.begin());
}

} // namespace tessaly
