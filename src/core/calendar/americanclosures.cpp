// SPDX-License-Identifier: GPL-3.0-or-later
// NYSE, Nasdaq and NYSE American, and the Toronto Stock Exchange.
#include "core/calendar/closures.h"

namespace tessaly {

using namespace std::chrono;

namespace {

// Closures for a national day of mourning, a storm or an attack.
constexpr year_month_day kUsOneOffs[] = {
    1994y / April / 27,     2001y / September / 11, 2001y / September / 12, 2001y / September / 13,
    2001y / September / 14, 2004y / June / 11,      2007y / January / 2,    2012y / October / 29,
    2012y / October / 30,   2018y / December / 5,   2025y / January / 9,
};

void AddUs(Closures& c) {
    // New Year's Day on a Saturday is not made up on the Friday before: that is the old year's last
    // session.
    if (weekday{c.Date(1, 1)} != Saturday)
        c.AddNearestWeekday(1, 1);
    if (c.YearNumber() >= 1998)
        c.AddNth(1, Monday, 3);
    c.AddNth(2, Monday, 3);
    c.AddEaster(-2);
    c.AddNth(5, Monday, -1);
    if (c.YearNumber() >= 2022)
        c.AddNearestWeekday(6, 19);
    c.AddNearestWeekday(7, 4);
    c.AddNth(9, Monday, 1);
    c.AddNth(11, Thursday, 4);
    c.AddNearestWeekday(12, 25);
    for (const year_month_day day : kUsOneOffs)
        if (day.year() == c.Year())
            c.Add(sys_days{day});
}

void AddToronto(Closures& c) {
    c.AddOrNextOpenWeekday(1, 1);
    if (c.YearNumber() >= 2008)
        c.AddNth(2, Monday, 3);
    c.AddEaster(-2);
    // Victoria Day: the Monday before May 25.
    sys_days victoria = c.Date(5, 24);
    while (weekday{victoria} != Monday)
        victoria -= days{1};
    c.Add(victoria);
    c.AddOrNextOpenWeekday(7, 1);
    c.AddNth(8, Monday, 1);
    c.AddNth(9, Monday, 1);
    c.AddNth(10, Monday, 2);
    c.AddOrNextOpenWeekday(12, 25);
    c.AddOrNextOpenWeekday(12, 26);
}

} // namespace

void AddAmericanClosures(Market market, Closures& closures) {
    if (market == Market::Us)
        AddUs(closures);
    else if (market == Market::Toronto)
        AddToronto(closures);
}

} // namespace tessaly
