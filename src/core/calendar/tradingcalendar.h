// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/market.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace tessaly {

// The trading days of one market from the first year its rules are known for to kLastYear: every
// weekday but the market's holidays (each exchange's weekend rules, days counted from Easter or by
// weekday of a month, Japan's equinoxes and substitutes) and its dated one-off closures. A day with
// an early close is a trading day. Outside the known years the calendar says nothing: Knows() is
// false and no day is a session or a closure.
class TradingCalendar {
public:
    static constexpr std::chrono::year kLastYear{2040};

    // The calendar of `market`, built once on first use; safe to call from any thread.
    static const TradingCalendar& Of(Market market);

    Market Which() const { return market_; }
    bool Knows(std::chrono::year_month_day day) const;
    // A day the market trades.
    bool IsSession(std::chrono::year_month_day day) const;
    // The same for a day as a count of days, as loops over many days go: inline and without the
    // calendar date in between.
    bool Knows(std::chrono::sys_days day) const {
        return day >= start_ && static_cast<std::size_t>((day - start_).count()) < sessions_.size();
    }
    bool IsSession(std::chrono::sys_days day) const {
        return Knows(day) && sessions_[static_cast<std::size_t>((day - start_).count())];
    }
    // A known weekday the market does not trade.
    bool IsHoliday(std::chrono::year_month_day day) const;
    // The last session on or before `day`, and the first on or after it; nothing outside the
    // known years.
    std::optional<std::chrono::year_month_day> SessionOnOrBefore(std::chrono::year_month_day day) const;
    std::optional<std::chrono::year_month_day> SessionOnOrAfter(std::chrono::year_month_day day) const;
    // The sessions from `first` to `last`, both included.
    std::vector<std::chrono::year_month_day> Sessions(std::chrono::year_month_day first,
                                                      std::chrono::year_month_day last) const;

    // The first year whose closures are known; kLastYear + 1 when none are.
    std::chrono::year FirstKnownYear() const { return first_; }

private:
    TradingCalendar(Market market, std::chrono::year first);
    std::optional<std::size_t> IndexOf(std::chrono::year_month_day day) const;

    Market market_;
    std::chrono::year first_;
    std::chrono::sys_days start_;
    std::vector<bool> sessions_; // one per day from the first known year's 1 January
};

} // namespace tessaly
