// SPDX-License-Identifier: GPL-3.0-or-later
// London, Xetra, Euronext, SIX Swiss, Borsa Italiana, Madrid and the Nordic exchanges.
#include "core/calendar/closures.h"

namespace tessaly {

using namespace std::chrono;

namespace {

// Offsets in days from Easter Sunday, as AddEaster takes them.
constexpr int kGoodFriday = -2;
constexpr int kMaundyThursday = -3;
constexpr int kEasterMonday = 1;
constexpr int kAscension = 39;
constexpr int kWhitMonday = 50;

// Bank holidays moved for a jubilee or an anniversary, and days added for a royal occasion.
void AddLondonMovedDays(Closures& c) {
    const int y = c.YearNumber();
    // The first Monday of May is replaced by 8 May in these two years.
    if (y == 1995 || y == 2020)
        c.Add(5, 8);
    else
        c.AddNth(5, Monday, 1);
    // The last Monday of May is replaced by two fixed June days in each of these three years.
    if (y == 2002)
        c.Add(6, 3), c.Add(6, 4);
    else if (y == 2012)
        c.Add(6, 4), c.Add(6, 5);
    else if (y == 2022)
        c.Add(6, 2), c.Add(6, 3);
    else
        c.AddNth(5, Monday, -1);
    constexpr year_month_day kOneOffs[] = {1999y / December / 31, 2011y / April / 29, 2022y / September / 19,
                                           2023y / May / 8};
    // Only the one-off that falls in this Closures' year is added, and it still goes through Add,
    // which drops weekends.
    for (const year_month_day day : kOneOffs)
        if (day.year() == c.Year())
            c.Add(sys_days{day});
}

void AddLondon(Closures& c) {
    // London moves a weekend New Year, Christmas or Boxing Day to a weekday instead of losing it.
    c.AddOrNextOpenWeekday(1, 1);
    c.AddEaster(kGoodFriday);
    c.AddEaster(kEasterMonday);
    AddLondonMovedDays(c);
    c.AddNth(8, Monday, -1);
    // Boxing Day is added after Christmas so it can step past a Christmas already moved. In 2021,
    // 25 December (Saturday) goes to the 27th, and the 26th (Sunday) finds the 27th closed and
    // goes to the 28th.
    c.AddOrNextOpenWeekday(12, 25);
    c.AddOrNextOpenWeekday(12, 26);
}

// New Year, Good Friday, Easter Monday, Labour Day and Christmas: the days every exchange here
// keeps.
void AddCommon(Closures& c) {
    // Unlike London, these days use plain Add, so one that falls on a weekend is lost, not made
    // up.
    c.Add(1, 1);
    c.AddEaster(kGoodFriday);
    c.AddEaster(kEasterMonday);
    c.Add(5, 1);
    c.Add(12, 25);
    c.Add(12, 26);
}

void AddChristmasAndNewYearsEves(Closures& c) {
    c.Add(12, 24);
    c.Add(12, 31);
}

// Friday between 19 and 25 June.
void AddMidsummerEve(Closures& c) {
    sys_days eve = c.Date(6, 19);
    // Starting from 19 June, the loop steps forward at most six days.
    while (weekday{eve} != Friday)
        eve += days{1};
    c.Add(eve);
}

void AddNordic(Market market, Closures& c) {
    // All three Nordic markets close on both eves and on Ascension. Oslo then returns with its own
    // three days and takes neither 6 January nor Midsummer Eve.
    AddChristmasAndNewYearsEves(c);
    c.AddEaster(kAscension);
    if (market == Market::Oslo) {
        c.AddEaster(kMaundyThursday);
        c.Add(5, 17);
        c.AddEaster(kWhitMonday);
        return;
    }
    c.Add(1, 6);
    AddMidsummerEve(c);
    // Helsinki returns with 6 December and never reaches the 6 June rule below.
    if (market == Market::Helsinki) {
        c.Add(12, 6);
        return;
    }
    // Only Stockholm gets here: 6 June from 2005 on, and Whit Monday in the years before.
    if (c.YearNumber() >= 2005)
        c.Add(6, 6);
    else
        c.AddEaster(kWhitMonday);
}

bool IsEuropean(Market market) {
    switch (market) {
    case Market::London:
    case Market::Xetra:
    case Market::Paris:
    case Market::Amsterdam:
    case Market::Brussels:
    case Market::Swiss:
    case Market::Milan:
    case Market::Madrid:
    case Market::Oslo:
    case Market::Helsinki:
    case Market::Stockholm:
        return true;
    default:
        return false;
    }
}

} // namespace

void AddEuropeanClosures(Market market, Closures& c) {
    // Any market not listed in IsEuropean leaves the closures untouched.
    if (!IsEuropean(market))
        return;
    // London skips AddCommon: it has no 1 May closure and it moves weekend holidays.
    if (market == Market::London) {
        AddLondon(c);
        return;
    }
    // The common days come first for every other market; the switch then adds the market's own
    // days, and Add ignores any repeats.
    AddCommon(c);
    switch (market) {
    case Market::Xetra:
    case Market::Milan:
        AddChristmasAndNewYearsEves(c);
        if (market == Market::Milan)
            c.Add(8, 15);
        break;
    case Market::Swiss:
        AddChristmasAndNewYearsEves(c);
        c.Add(1, 2);
        c.AddEaster(kAscension);
        c.AddEaster(kWhitMonday);
        c.Add(8, 1);
        break;
    case Market::Oslo:
    case Market::Helsinki:
    case Market::Stockholm:
        AddNordic(market, c);
        break;
    default: // Euronext and Madrid keep the common days only.
        break;
    }
}

} // namespace tessaly
