// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/easter.h"
#include "core/calendar/lunar.h"
#include "core/calendar/market.h"
#include "core/calendar/symbolmarkets.h"
#include "core/calendar/tradingcalendar.h"
#include "core/datafile/calendar.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

// One market and year with the weekdays it is closed, listed in ascending order because the test
// compares them with the days it finds walking the calendar forward.
struct MarketYear {
    std::string name;
    Market market;
    year which;
    std::vector<year_month_day> holidays; // every weekday of the year the market is closed
};

// Each market's closed weekdays of one recent year, as the exchange published them.
const MarketYear kYears[] = {
    {"Us2024",
     Market::Us,
     2024y,
     {2024y / 1 / 1, 2024y / 1 / 15, 2024y / 2 / 19, 2024y / 3 / 29, 2024y / 5 / 27, 2024y / 6 / 19,
      2024y / 7 / 4, 2024y / 9 / 2, 2024y / 11 / 28, 2024y / 12 / 25}},
    {"Us2021",
     Market::Us,
     2021y,
     {2021y / 1 / 1, 2021y / 1 / 18, 2021y / 2 / 15, 2021y / 4 / 2, 2021y / 5 / 31, 2021y / 7 / 5,
      2021y / 9 / 6, 2021y / 11 / 25, 2021y / 12 / 24}},
    {"London2022",
     Market::London,
     2022y,
     {2022y / 1 / 3, 2022y / 4 / 15, 2022y / 4 / 18, 2022y / 5 / 2, 2022y / 6 / 2, 2022y / 6 / 3,
      2022y / 8 / 29, 2022y / 9 / 19, 2022y / 12 / 26, 2022y / 12 / 27}},
    {"London2020",
     Market::London,
     2020y,
     {2020y / 1 / 1, 2020y / 4 / 10, 2020y / 4 / 13, 2020y / 5 / 8, 2020y / 5 / 25, 2020y / 8 / 31,
      2020y / 12 / 25, 2020y / 12 / 28}},
    {"Xetra2024",
     Market::Xetra,
     2024y,
     {2024y / 1 / 1, 2024y / 3 / 29, 2024y / 4 / 1, 2024y / 5 / 1, 2024y / 12 / 24, 2024y / 12 / 25,
      2024y / 12 / 26, 2024y / 12 / 31}},
    {"Paris2024",
     Market::Paris,
     2024y,
     {2024y / 1 / 1, 2024y / 3 / 29, 2024y / 4 / 1, 2024y / 5 / 1, 2024y / 12 / 25, 2024y / 12 / 26}},
    {"Tokyo2024",
     Market::Tokyo,
     2024y,
     {2024y / 1 / 1, 2024y / 1 / 2, 2024y / 1 / 3, 2024y / 1 / 8, 2024y / 2 / 12, 2024y / 2 / 23,
      2024y / 3 / 20, 2024y / 4 / 29, 2024y / 5 / 3, 2024y / 5 / 6, 2024y / 7 / 15, 2024y / 8 / 12,
      2024y / 9 / 16, 2024y / 9 / 23, 2024y / 10 / 14, 2024y / 11 / 4, 2024y / 12 / 31}},
    {"Tokyo2019", Market::Tokyo, 2019y, {2019y / 1 / 1,   2019y / 1 / 2,   2019y / 1 / 3,  2019y / 1 / 14,
                                         2019y / 2 / 11,  2019y / 3 / 21,  2019y / 4 / 29, 2019y / 4 / 30,
                                         2019y / 5 / 1,   2019y / 5 / 2,   2019y / 5 / 3,  2019y / 5 / 6,
                                         2019y / 7 / 15,  2019y / 8 / 12,  2019y / 9 / 16, 2019y / 9 / 23,
                                         2019y / 10 / 14, 2019y / 10 / 22, 2019y / 11 / 4, 2019y / 12 / 31}},
    {"Toronto2023",
     Market::Toronto,
     2023y,
     {2023y / 1 / 2, 2023y / 2 / 20, 2023y / 4 / 7, 2023y / 5 / 22, 2023y / 7 / 3, 2023y / 8 / 7,
      2023y / 9 / 4, 2023y / 10 / 9, 2023y / 12 / 25, 2023y / 12 / 26}},
    {"Australia2022",
     Market::Australia,
     2022y,
     {2022y / 1 / 3, 2022y / 1 / 26, 2022y / 4 / 15, 2022y / 4 / 18, 2022y / 4 / 25, 2022y / 6 / 13,
      2022y / 9 / 22, 2022y / 12 / 26, 2022y / 12 / 27}},
    {"Swiss2024",
     Market::Swiss,
     2024y,
     {2024y / 1 / 1, 2024y / 1 / 2, 2024y / 3 / 29, 2024y / 4 / 1, 2024y / 5 / 1, 2024y / 5 / 9,
      2024y / 5 / 20, 2024y / 8 / 1, 2024y / 12 / 24, 2024y / 12 / 25, 2024y / 12 / 26, 2024y / 12 / 31}},
    {"Milan2024",
     Market::Milan,
     2024y,
     {2024y / 1 / 1, 2024y / 3 / 29, 2024y / 4 / 1, 2024y / 5 / 1, 2024y / 8 / 15, 2024y / 12 / 24,
      2024y / 12 / 25, 2024y / 12 / 26, 2024y / 12 / 31}},
    {"Oslo2024",
     Market::Oslo,
     2024y,
     {2024y / 1 / 1, 2024y / 3 / 28, 2024y / 3 / 29, 2024y / 4 / 1, 2024y / 5 / 1, 2024y / 5 / 9,
      2024y / 5 / 17, 2024y / 5 / 20, 2024y / 12 / 24, 2024y / 12 / 25, 2024y / 12 / 26, 2024y / 12 / 31}},
    {"Helsinki2024",
     Market::Helsinki,
     2024y,
     {2024y / 1 / 1, 2024y / 3 / 29, 2024y / 4 / 1, 2024y / 5 / 1, 2024y / 5 / 9, 2024y / 6 / 21,
      2024y / 12 / 6, 2024y / 12 / 24, 2024y / 12 / 25, 2024y / 12 / 26, 2024y / 12 / 31}},
    {"Stockholm2024",
     Market::Stockholm,
     2024y,
     {2024y / 1 / 1, 2024y / 3 / 29, 2024y / 4 / 1, 2024y / 5 / 1, 2024y / 5 / 9, 2024y / 6 / 6,
      2024y / 6 / 21, 2024y / 12 / 24, 2024y / 12 / 25, 2024y / 12 / 26, 2024y / 12 / 31}},
    {"HongKong2024",
     Market::HongKong,
     2024y,
     {2024y / 1 / 1, 2024y / 2 / 12, 2024y / 2 / 13, 2024y / 3 / 29, 2024y / 4 / 1, 2024y / 4 / 4,
      2024y / 5 / 1, 2024y / 5 / 15, 2024y / 6 / 10, 2024y / 7 / 1, 2024y / 9 / 18, 2024y / 10 / 1,
      2024y / 10 / 11, 2024y / 12 / 25, 2024y / 12 / 26}},
    {"HongKong2025",
     Market::HongKong,
     2025y,
     {2025y / 1 / 1, 2025y / 1 / 29, 2025y / 1 / 30, 2025y / 1 / 31, 2025y / 4 / 4, 2025y / 4 / 18,
      2025y / 4 / 21, 2025y / 5 / 1, 2025y / 5 / 5, 2025y / 7 / 1, 2025y / 10 / 1, 2025y / 10 / 7,
      2025y / 10 / 29, 2025y / 12 / 25, 2025y / 12 / 26}},
    {"HongKong2022",
     Market::HongKong,
     2022y,
     {2022y / 2 / 1, 2022y / 2 / 2, 2022y / 2 / 3, 2022y / 4 / 5, 2022y / 4 / 15, 2022y / 4 / 18,
      2022y / 5 / 2, 2022y / 5 / 9, 2022y / 6 / 3, 2022y / 7 / 1, 2022y / 9 / 12, 2022y / 10 / 4,
      2022y / 12 / 26, 2022y / 12 / 27}},
    {"Currency2024", Market::Currency, 2024y, {}},
};

// Lets gtest show a failing case by its name rather than its bytes.
void PrintTo(const MarketYear& c, std::ostream* out) {
    *out << c.name;
}

class MarketYearTest : public testing::TestWithParam<MarketYear> {};

TEST_P(MarketYearTest, ClosesOnExactlyThePublishedWeekdays) {
    const MarketYear& c = GetParam();
    // The calendar comes back as a const reference and is only read here.
    const TradingCalendar& calendar = TradingCalendar::Of(c.market);
    std::vector<year_month_day> closed;
    // The walk runs on sys_days, which steps by whole days, from the first to the last day of the
    // year inclusive; a year_month_day cannot be stepped by days.
    for (sys_days day{c.which / 1 / 1}; day <= sys_days{c.which / 12 / 31}; day += days{1}) {
        const weekday w{day};
        // Every day of these years must lie in the calendar's known range; an unknown day is no
        // session either and would otherwise be counted as a holiday.
        ASSERT_TRUE(calendar.Knows(day));
        // Weekends are checked to be no sessions but never collected, so the expected lists hold
        // weekdays only; a day that closes early still counts as a session.
        if (w == Saturday || w == Sunday)
            EXPECT_FALSE(calendar.IsSession(day)) << IsoText(year_month_day{day});
        else if (!calendar.IsSession(day))
            closed.push_back(day);
    }
    // The vector comparison checks order and count at once; Currency2024's empty list means the
    // currency market trades every weekday.
    EXPECT_EQ(closed, c.holidays);
}

// NameFrom builds each test's name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Markets, MarketYearTest, testing::ValuesIn(kYears),
                         test::NameFrom<&MarketYear::name>());

TEST(TradingCalendarTest, UsOneOffClosuresAndRulesOfTheirTime) {
    const TradingCalendar& us = TradingCalendar::Of(Market::Us);
    // Each day listed is expected closed although the yearly holiday rules alone would not close
    // it on that date: single-occasion closures, and holidays moved off a weekend.
    for (const year_month_day day :
         {2001y / 9 / 11, 2001y / 9 / 14, 2004y / 6 / 11, 2007y / 1 / 2, 2012y / 10 / 29, 2012y / 10 / 30,
          2018y / 12 / 5, 2025y / 1 / 9, 2015y / 7 / 3, 2022y / 6 / 20})
        EXPECT_TRUE(us.IsHoliday(day)) << IsoText(day);
    // Martin Luther King Day from 1998, Juneteenth from 2022; New Year's Day on a Saturday leaves
    // the Friday before a session; the day after Thanksgiving closes early but trades.
    for (const year_month_day day : {1997y / 1 / 20, 2021y / 6 / 18, 2021y / 12 / 31, 2024y / 11 / 29})
        EXPECT_TRUE(us.IsSession(day)) << IsoText(day);
    // Sessions counts both ends, so the lambda covers the whole year.
    const auto sessions = [&us](year y) { return us.Sessions(y / 1 / 1, y / 12 / 31).size(); };
    // Worked for 2024: it begins on a Monday and has 366 days, so 52 weeks plus a Monday and a
    // Tuesday give 262 weekdays, and less the ten closed weekdays of Us2024 that leaves 252; 2022
    // and 2023 each have 260 weekdays, so 251 and 250 mean nine and ten closed weekdays.
    EXPECT_EQ(sessions(2022y), 251u);
    EXPECT_EQ(sessions(2023y), 250u);
    EXPECT_EQ(sessions(2024y), 252u);
}

TEST(TradingCalendarTest, TokyoKeepsTheDayBetweenTwoHolidays) {
    const TradingCalendar& tokyo = TradingCalendar::Of(Market::Tokyo);
    // Each of these days lies between two holidays and is expected to close as well.
    EXPECT_TRUE(tokyo.IsHoliday(2009y / 9 / 22));
    EXPECT_TRUE(tokyo.IsHoliday(2026y / 9 / 22));
    EXPECT_TRUE(tokyo.IsHoliday(2021y / 7 / 22)); // the Games' moved Marine Day
    // The Monday the holiday would usually take that year is therefore expected to trade.
    EXPECT_TRUE(tokyo.IsSession(2021y / 7 / 19));
}

TEST(TradingCalendarTest, SessionsAroundAHolidayAndOutsideTheKnownYears) {
    const TradingCalendar& us = TradingCalendar::Of(Market::Us);
    // The two calls return the nearest session on their side: from a Sunday back to the Friday
    // before it, and from a Thursday holiday forward to the Friday after it.
    EXPECT_EQ(us.SessionOnOrBefore(2024y / 7 / 7), 2024y / 7 / 5);
    EXPECT_EQ(us.SessionOnOrAfter(2024y / 7 / 4), 2024y / 7 / 5);
    // Both ends are included, and the holiday inside the range is left out.
    EXPECT_EQ(
        us.Sessions(2024y / 12 / 23, 2024y / 12 / 27),
        (std::vector<year_month_day>{2024y / 12 / 23, 2024y / 12 / 24, 2024y / 12 / 26, 2024y / 12 / 27}));
    // A day before the first known year is unknown, and an unknown day is neither a session nor,
    // as the check for a later year shows, a holiday.
    EXPECT_FALSE(us.Knows(1989y / 12 / 29));
    EXPECT_FALSE(us.IsSession(1989y / 12 / 29));
    EXPECT_FALSE(us.IsHoliday(2041y / 1 / 1));
    // The result tests false when no session exists on or before the day within the known range.
    EXPECT_FALSE(us.SessionOnOrBefore(1990y / 1 / 1)); // a holiday, the first known day
    // Each market has its own known range; these days lie before the start of the Hong Kong and
    // Xetra ranges.
    EXPECT_FALSE(TradingCalendar::Of(Market::HongKong).Knows(1999y / 12 / 31));
    EXPECT_FALSE(TradingCalendar::Of(Market::Xetra).Knows(2015y / 6 / 1));
}

// Hong Kong's holidays that fall on a Sunday or on another holiday move to the next free day: the
// fourth day of the Lunar New Year (before 2011 not for a New Year's Day on a Sunday), the day after
// Easter Monday for Ching Ming, the day after National Day for the day after Mid-Autumn.
TEST(TradingCalendarTest, HongKongMovesHolidaysOffSundaysAndEachOther) {
    const TradingCalendar& hk = TradingCalendar::Of(Market::HongKong);
    // Each day is expected closed because a holiday was moved onto it, off a Sunday or off another
    // holiday, as the comment above describes.
    for (const year_month_day day :
         {2013y / 2 / 13, 2010y / 4 / 6, 2015y / 4 / 7, 2021y / 4 / 6, 2012y / 10 / 2, 2020y / 10 / 26,
          2017y / 1 / 2, 2015y / 9 / 3, 2000y / 2 / 8})
        EXPECT_TRUE(hk.IsHoliday(day)) << IsoText(day);
    // Saturday holidays are not made up; the Lunar New Year's Eve and Christmas Eve close early.
    for (const year_month_day day :
         {2010y / 2 / 17, 2022y / 10 / 3, 2022y / 1 / 3, 2023y / 9 / 29, 2024y / 2 / 9})
        EXPECT_TRUE(hk.IsSession(day)) << IsoText(day);
}

// Known Gregorian days of the Lunar New Year, the Tuen Ng festival (5/5) and Mid-Autumn (8/15).
TEST(LunarCalendarTest, KnownFestivals) {
    // Lunar New Year days for every year from 2000 to 2040; the checks further down expect 1999
    // and 2042 to lie outside what LunarDay covers.
    const std::vector<year_month_day> newYears = {
        2000y / 2 / 5,  2001y / 1 / 24, 2002y / 2 / 12, 2003y / 2 / 1,  2004y / 1 / 22, 2005y / 2 / 9,
        2006y / 1 / 29, 2007y / 2 / 18, 2008y / 2 / 7,  2009y / 1 / 26, 2010y / 2 / 14, 2011y / 2 / 3,
        2012y / 1 / 23, 2013y / 2 / 10, 2014y / 1 / 31, 2015y / 2 / 19, 2016y / 2 / 8,  2017y / 1 / 28,
        2018y / 2 / 16, 2019y / 2 / 5,  2020y / 1 / 25, 2021y / 2 / 12, 2022y / 2 / 1,  2023y / 1 / 22,
        2024y / 2 / 10, 2025y / 1 / 29, 2026y / 2 / 17, 2027y / 2 / 6,  2028y / 1 / 26, 2029y / 2 / 13,
        2030y / 2 / 3,  2031y / 1 / 23, 2032y / 2 / 11, 2033y / 1 / 31, 2034y / 2 / 19, 2035y / 2 / 8,
        2036y / 1 / 28, 2037y / 2 / 15, 2038y / 2 / 4,  2039y / 1 / 24, 2040y / 2 / 12};
    for (const year_month_day day : newYears)
        EXPECT_EQ(LunarDay(day.year(), 1, 1), sys_days{day}) << IsoText(day);
    for (const year_month_day day :
         {2015y / 6 / 20, 2017y / 5 / 30, 2020y / 6 / 25, 2023y / 6 / 22, 2024y / 6 / 10})
        EXPECT_EQ(LunarDay(day.year(), 5, 5), sys_days{day}) << IsoText(day);
    for (const year_month_day day :
         {2012y / 9 / 30, 2014y / 9 / 8, 2017y / 10 / 4, 2020y / 10 / 1, 2023y / 9 / 29, 2025y / 10 / 6})
        EXPECT_EQ(LunarDay(day.year(), 8, 15), sys_days{day}) << IsoText(day);
    // A year outside the covered range, or month 13, gives an empty result.
    EXPECT_FALSE(LunarDay(1999y, 1, 1));
    EXPECT_FALSE(LunarDay(2042y, 1, 1));
    EXPECT_FALSE(LunarDay(2024y, 13, 1));
}

// A symbol the database lists on a known exchange has that exchange's market; any other, the market
// of its form.
TEST(SymbolMarketsTest, TheDatabaseComesBeforeTheForm) {
    // Pairs of symbol and exchange name; exchange names match whatever their capitals, and the
    // symbol listed twice is expected to get Market::London, the exchange of its first pair.
    const SymbolMarkets markets = SymbolMarkets::FromExchanges({{"BP", "London Stock Exchange"},
                                                                {"7203", "tokyo stock exchange"},
                                                                {"^GSPC", "Index"},
                                                                {"BP", "NYSE"}});
    EXPECT_EQ(markets.Of("BP"), Market::London);
    EXPECT_EQ(markets.Of("7203"), Market::Tokyo);
    // "Index" names no known exchange, so the caret symbol falls back to the market of its form; a
    // symbol missing from the database does the same, and a form with an unknown suffix gets no
    // market.
    EXPECT_EQ(markets.Of("^GSPC"), Market::Us);
    EXPECT_EQ(markets.Of("MSFT"), Market::Us);
    EXPECT_EQ(markets.Of("X.ZZ"), std::nullopt);
    // MarketOfExchange maps one exchange name; a name such as "ETF" that names no exchange gives
    // no market.
    EXPECT_EQ(MarketOfExchange("Euronext Brussels"), Market::Brussels);
    EXPECT_EQ(MarketOfExchange("ETF"), std::nullopt);
}

TEST(EasterTest, KnownSundays) {
    // The cases run from a March Easter, one day after the earliest possible date, to the latest
    // possible April date.
    EXPECT_EQ(EasterSunday(1990y), 1990y / 4 / 15);
    EXPECT_EQ(EasterSunday(2008y), 2008y / 3 / 23);
    EXPECT_EQ(EasterSunday(2019y), 2019y / 4 / 21);
    EXPECT_EQ(EasterSunday(2024y), 2024y / 3 / 31);
    EXPECT_EQ(EasterSunday(2038y), 2038y / 4 / 25);
}

TEST(MarketOfSymbolTest, SuffixIndexCurrencyOrPlain) {
    // Suffixes match whatever their capitals, both ".TO" and ".V" give Toronto, and an index is
    // known by its name after the caret; ".B" gives Market::Us while the unknown ".SS", an unknown
    // index, "=F" and the empty symbol give no market.
    const std::pair<const char*, std::optional<Market>> cases[] = {
        {"MSFT", Market::Us},
        {"BRK.B", Market::Us},
        {"^GSPC", Market::Us},
        {"VOD.L", Market::London},
        {"SAP.DE", Market::Xetra},
        {"air.pa", Market::Paris},
        {"ASML.AS", Market::Amsterdam},
        {"7203.T", Market::Tokyo},
        {"0005.HK", Market::HongKong},
        {"RY.TO", Market::Toronto},
        {"ABC.V", Market::Toronto},
        {"BHP.AX", Market::Australia},
        {"NESN.SW", Market::Swiss},
        {"ENI.MI", Market::Milan},
        {"SAN.MC", Market::Madrid},
        {"EQNR.OL", Market::Oslo},
        {"NOKIA.HE", Market::Helsinki},
        {"VOLV-B.ST", Market::Stockholm},
        {"^N225", Market::Tokyo},
        {"^FTSE", Market::London},
        {"EURUSD=X", Market::Currency},
        {"600000.SS", std::nullopt},
        {"^XYZ", std::nullopt},
        {"CL=F", std::nullopt},
        {"", std::nullopt},
    };
    // The symbol is streamed into the failure message so that a failing case names itself.
    for (const auto& [symbol, market] : cases)
        EXPECT_EQ(MarketOfSymbol(symbol), market) << symbol;
}

} // namespace
} // namespace tessaly
