// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "core/datafile/datenumber.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace std::chrono;

// PreviousDay and NextDay cross month ends, leap-year February and year ends. AddDays from 11 Dec
// 2026 goes 20 days to the month's end and one more into 2027. DaysBetween is signed: the second
// date minus the first.
TEST(CalendarTest, CalendarArithmetic) {
    EXPECT_EQ(PreviousDay(2005y / March / 1d), 2005y / February / 28d);
    EXPECT_EQ(PreviousDay(2004y / March / 1d), 2004y / February / 29d);
    EXPECT_EQ(PreviousDay(2005y / January / 1d), 2004y / December / 31d);
    EXPECT_EQ(NextDay(2004y / December / 31d), 2005y / January / 1d);
    EXPECT_EQ(AddDays(2026y / December / 11d, 21), 2027y / January / 1d);
    EXPECT_EQ(DaysBetween(2005y / January / 1d, 2005y / February / 1d), 31);
    EXPECT_EQ(DaysBetween(2005y / February / 1d, 2005y / January / 1d), -31);
    // 12 Dec 2026 is a Saturday and 11 Dec a Friday.
    EXPECT_TRUE(IsWeekend(2026y / December / 12d));
    EXPECT_FALSE(IsWeekend(2026y / December / 11d));
}

// Only a 29 February that lands in a non-leap year moves, to 1 March; every other date keeps its
// month and day.
TEST(CalendarTest, YearsEarlierRollsLeapDayToMarch) {
    EXPECT_EQ(YearsEarlier(2026y / December / 11d, 2), 2024y / December / 11d);
    EXPECT_EQ(YearsEarlier(2024y / February / 29d, 2), 2022y / March / 1d);
    EXPECT_EQ(YearsEarlier(2028y / February / 29d, 4), 2024y / February / 29d);
}

TEST(CalendarTest, TodayComesFromTheClock) {
    // While clock is alive, Today() is expected to give the FixedClock's date.
    test::ScopedClock clock{std::make_shared<test::FixedClock>(2026y / December / 11d)};
    EXPECT_EQ(Today(), 2026y / December / 11d);
}

TEST(DateNumberTest, IsTheCalendarDateAsYYYYMMDD) {
    for (const year_month_day date :
         {2005y / January / 5d, 2026y / December / 10d, 1999y / December / 31d, 2024y / February / 29d}) {
        const DateNumber number = ToDateNumber(date);
        // The number is year × 10000 + month × 100 + day, so 5 Jan 2005 gives 20050105, and it
        // converts back to the same date.
        EXPECT_EQ(number.Value(), static_cast<int>(date.year()) * 10000 +
                                      static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
                                      static_cast<int>(static_cast<unsigned>(date.day())));
        EXPECT_EQ(ToCalendarDate(number), date);
    }
    EXPECT_EQ(ToDateNumber(2005y / January / 5d).Value(), 20050105);
    // Year outranks month and month outranks day in the digits, so numeric order is date order:
    // 20050131 < 20050201.
    EXPECT_LT(ToDateNumber(2005y / January / 31d), ToDateNumber(2005y / February / 1d));
}

TEST(DateNumberTest, NumbersOfNoCalendarDayGiveNoDate) {
    // Zero, a negative number, 30 February, month 13, day 0 and day 32 are not calendar days.
    for (const std::int32_t number : {0, -20050105, 20050230, 20051305, 20050100, 20050132})
        EXPECT_FALSE(ToCalendarDate(DateNumber{number}).has_value()) << number;
    // An invalid year_month_day converts to the default-constructed DateNumber.
    EXPECT_EQ(ToDateNumber(2005y / February / 30d), DateNumber{});
}

} // namespace
} // namespace tessaly
