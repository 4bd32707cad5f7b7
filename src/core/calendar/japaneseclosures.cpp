// SPDX-License-Identifier: GPL-3.0-or-later
// The Tokyo Stock Exchange: Japan's national holidays, their substitutes and the exchange's own
// year-end and New Year days.
#include "core/calendar/closures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessaly {

using namespace std::chrono;

namespace {

// The day of March or September of the equinox, by the formula the almanac uses for 1980 to 2099.
unsigned EquinoxDay(int year, double base) {
    const int since = year - 1980;
    return static_cast<unsigned>(std::floor(base + 0.242194 * since - std::floor(since / 4.0)));
}

// Holidays moved for the Olympic Games of 2020 (held in 2021) and the days of an enthronement, a
// funeral or a wedding of the imperial family.
void AddSpecialDays(int y, std::vector<sys_days>& days) {
    const auto add = [&days](year_month_day day) { days.push_back(sys_days{day}); };
    if (y == 1990)
        add(1990y / November / 12);
    if (y == 1993)
        add(1993y / June / 9);
    if (y == 2019) {
        add(2019y / April / 30), add(2019y / May / 1), add(2019y / May / 2);
        add(2019y / October / 22);
    }
}

// Marine Day, Mountain Day and Sports Day, which the Games moved in 2020 and 2021.
void AddSummerAndSportsDays(const Closures& c, std::vector<sys_days>& days) {
    const int y = c.YearNumber();
    if (y == 2020) {
        days.insert(days.end(), {c.Date(7, 23), c.Date(7, 24), c.Date(8, 10)});
        return;
    }
    if (y == 2021) {
        days.insert(days.end(), {c.Date(7, 22), c.Date(7, 23), c.Date(8, 8)});
        return;
    }
    if (y >= 2003)
        days.push_back(c.Nth(7, Monday, 3));
    else if (y >= 1996)
        days.push_back(c.Date(7, 20));
    if (y >= 2016)
        days.push_back(c.Date(8, 11));
    days.push_back(y >= 2000 ? c.Nth(10, Monday, 2) : c.Date(10, 10));
}

std::vector<sys_days> NationalHolidays(const Closures& c) {
    const int y = c.YearNumber();
    std::vector<sys_days> days = {
        c.Date(1, 1),  c.Date(2, 11), c.Date(3, EquinoxDay(y, 20.8431)), c.Date(4, 29),
        c.Date(5, 3),  c.Date(5, 5),  c.Date(9, EquinoxDay(y, 23.2488)), c.Date(11, 3),
        c.Date(11, 23)};
    days.push_back(y >= 2000 ? c.Nth(1, Monday, 2) : c.Date(1, 15));
    if (y >= 2007)
        days.push_back(c.Date(5, 4));
    if (y <= 2018)
        days.push_back(c.Date(12, 23));
    else if (y >= 2020)
        days.push_back(c.Date(2, 23));
    days.push_back(y >= 2003 ? c.Nth(9, Monday, 3) : c.Date(9, 15));
    AddSummerAndSportsDays(c, days);
    AddSpecialDays(y, days);
    std::sort(days.begin(), days.end());
    return days;
}

bool Contains(const std::vector<sys_days>& days, sys_days day) {
    return std::binary_search(days.begin(), days.end(), day);
}

// A holiday on a Sunday gives the next day off that is no holiday (before 2007 only the Monday),
// and a day between two holidays is one too.
std::vector<sys_days> WithSubstitutes(const Closures& c, std::vector<sys_days> days) {
    std::vector<sys_days> added;
    for (const sys_days day : days) {
        if (weekday{day} != Sunday)
            continue;
        sys_days next = day + std::chrono::days{1};
        while (c.YearNumber() >= 2007 && Contains(days, next))
            next += std::chrono::days{1};
        if (!Contains(days, next))
            added.push_back(next);
    }
    for (const sys_days day : days) {
        const sys_days between = day + std::chrono::days{2};
        if (Contains(days, between) && !Contains(days, day + std::chrono::days{1}) &&
            weekday{day + std::chrono::days{1}} != Sunday)
            added.push_back(day + std::chrono::days{1});
    }
    days.insert(days.end(), added.begin(), added.end());
    return days;
}

} // namespace

void AddJapaneseClosures(Closures& c) {
    for (const sys_days day : WithSubstitutes(c, NationalHolidays(c)))
        if (year_month_day{day}.year() == c.Year())
            c.Add(day);
    c.Add(1, 2);
    c.Add(1, 3);
    c.Add(12, 31);
}

} // namespace tessaly
