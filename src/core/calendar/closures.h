// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/market.h"
#include "core/calendar/tradingcalendar.h"

#include <chrono>
#include <vector>

namespace tessaly {

// The weekdays of one year on which a market does not trade, built from its rules. Weekends are
// closed anyway: a holiday falling on one is dropped unless the rule moves it to a weekday.
class Closures {
public:
    explicit Closures(std::chrono::year year)
        : year_(year) {}

    std::chrono::year Year() const { return year_; }
    int YearNumber() const { return static_cast<int>(year_); }
    bool IsClosed(std::chrono::sys_days day) const;
    const std::vector<std::chrono::sys_days>& Days() const { return days_; }

    void Add(std::chrono::sys_days day);
    void Add(unsigned month, unsigned day) { Add(Date(month, day)); }
    // A holiday on Saturday is kept on the Friday before it, one on Sunday on the Monday after.
    void AddNearestWeekday(unsigned month, unsigned day);
    // A holiday on a weekend, or on a day already closed, moves to the next weekday still open.
    void AddOrNextOpenWeekday(unsigned month, unsigned day);
    // Days from Easter Sunday: -2 is Good Friday, 1 Easter Monday, 39 Ascension, 50 Whit Monday.
    void AddEaster(int offset);
    // The nth (1 to 5) `weekday` of `month`; -1 the last one.
    void AddNth(unsigned month, std::chrono::weekday weekday, int nth);
    void Remove(std::chrono::sys_days day);

    std::chrono::sys_days Date(unsigned month, unsigned day) const;
    std::chrono::sys_days Nth(unsigned month, std::chrono::weekday weekday, int nth) const;

private:
    std::chrono::year year_;
    std::vector<std::chrono::sys_days> days_;
};

// The closures of `market` in the year of `closures`, added to it.
void AddAmericanClosures(Market market, Closures& closures);
void AddEuropeanClosures(Market market, Closures& closures);
void AddAsiaPacificClosures(Market market, Closures& closures);
void AddJapaneseClosures(Closures& closures);
void AddHongKongClosures(Closures& closures);

} // namespace tessaly
