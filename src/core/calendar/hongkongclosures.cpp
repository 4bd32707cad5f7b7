// SPDX-License-Identifier: GPL-3.0-or-later
// Hong Kong Exchanges: Hong Kong's general holidays, which the lunar calendar, the solar term of
// Ching Ming and Easter place. A holiday on a Sunday, or on the day of another, moves to the next
// day that is neither; one on a Saturday is not made up. Days the exchange closed for a typhoon or a
// rainstorm warning are no holidays: the calendar does not know them.
#include "core/calendar/closures.h"
#include "core/calendar/easter.h"
#include "core/calendar/lunar.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessaly {

using namespace std::chrono;

namespace {

bool Contains(const std::vector<sys_days>& days, sys_days day) {
    return std::find(days.begin(), days.end(), day) != days.end();
}

// The day of April of the solar term Ching Ming, by the almanac's rule for the years 2000 to 2099.
unsigned ChingMingDay(int year) {
    const int since = year - 2000;
    return static_cast<unsigned>(std::floor(since * 0.2422 + 4.81)) - static_cast<unsigned>(since / 4);
}

sys_days Lunar(const Closures& c, unsigned month, unsigned day) {
    return LunarDay(c.Year(), month, day).value_or(c.Date(1, 1));
}

// The first day after Christmas that is no Sunday.
sys_days FirstWeekdayAfterChristmas(const Closures& c) {
    const sys_days next = c.Date(12, 26);
    return weekday{next} == Sunday ? next + days{1} : next;
}

// The holidays on their own days, weekends included, but the Lunar New Year's.
std::vector<sys_days> DatedHolidays(const Closures& c) {
    const sys_days easter{EasterSunday(c.Year())};
    std::vector<sys_days> holidays = {c.Date(1, 1),
                                      easter - days{2},
                                      easter - days{1},
                                      easter + days{1},
                                      c.Date(4, ChingMingDay(c.YearNumber())),
                                      c.Date(5, 1),
                                      Lunar(c, 4, 8),
                                      Lunar(c, 5, 5),
                                      c.Date(7, 1),
                                      Lunar(c, 8, 15) + days{1},
                                      c.Date(10, 1),
                                      Lunar(c, 9, 9),
                                      c.Date(12, 25),
                                      FirstWeekdayAfterChristmas(c)};
    // The 70th anniversary of the end of the war with Japan.
    if (c.YearNumber() == 2015)
        holidays.push_back(c.Date(9, 3));
    std::sort(holidays.begin(), holidays.end());
    return holidays;
}

// The first three days of the Lunar New Year, and the fourth when one of them is a Sunday. Before
// 2011 a New Year's Day on a Sunday gave its eve, a Saturday, instead.
std::vector<sys_days> LunarNewYear(const Closures& c) {
    const sys_days first = Lunar(c, 1, 1);
    std::vector<sys_days> holidays = {first, first + days{1}, first + days{2}};
    const bool sunday =
        std::any_of(holidays.begin(), holidays.end(), [](sys_days d) { return weekday{d} == Sunday; });
    if (sunday && !(c.YearNumber() < 2011 && weekday{first} == Sunday))
        holidays.push_back(first + days{3});
    return holidays;
}

} // namespace

void AddHongKongClosures(Closures& c) {
    if (!LunarDay(c.Year(), 1, 1))
        return;
    std::vector<sys_days> taken = LunarNewYear(c);
    const std::vector<sys_days> dated = DatedHolidays(c);
    for (auto it = dated.begin(); it != dated.end(); ++it) {
        // A holiday on a Sunday or on another holiday's day moves to the next day that is neither.
        sys_days day = *it;
        while (weekday{day} == Sunday || Contains(taken, day) ||
               (day != *it && std::find(std::next(it), dated.end(), day) != dated.end()))
            day += days{1};
        taken.push_back(day);
    }
    for (const sys_days day : taken)
        if (year_month_day{day}.year() == c.Year())
            c.Add(day);
}

} // namespace tessaly
