// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datenumber.h"
#include "gui/library/chartticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using tessaly::ChooseDateTicks;
using tessaly::ChooseLogPriceTicks;
using tessaly::ChoosePriceTicks;
using tessaly::PriceBar;

namespace {

// Days since 1970-01-01 as a double, the same count a bar stores in day.
double Day(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    return static_cast<double>(sys_days(std::chrono::year(year) / month / day).time_since_epoch().count());
}

std::vector<std::string> Labels(const std::vector<tessaly::DateTick>& ticks) {
    std::vector<std::string> labels;
    for (const auto& tick : ticks)
        labels.push_back(tick.label);
    return labels;
}

// Fills day and date from one day number so the two always agree.
PriceBar BarOn(double day) {
    PriceBar bar;
    bar.day = static_cast<int>(day);
    bar.date = std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(bar.day)));
    return bar;
}

// A bar on every calendar day of [first, last], as a market open all week would have.
std::vector<PriceBar> EveryDay(double first, double last) {
    std::vector<PriceBar> bars;
    for (double day = first; day <= last; ++day)
        bars.push_back(BarOn(day));
    return bars;
}

// A bar on every weekday of [first, last] but the `closed` days.
std::vector<PriceBar> TradingDays(double first, double last, const std::vector<double>& closed = {}) {
    std::vector<PriceBar> bars;
    for (double day = first; day <= last; ++day) {
        // Weekend days and any listed in closed get no bar.
        const std::chrono::weekday weekday(std::chrono::sys_days(std::chrono::days(static_cast<int>(day))));
        if (weekday != std::chrono::Saturday && weekday != std::chrono::Sunday &&
            std::find(closed.begin(), closed.end(), day) == closed.end())
            bars.push_back(BarOn(day));
    }
    return bars;
}

// Asks for ticks over the whole series, from bar 0 to its end.
std::vector<std::string> AllDateLabels(const std::vector<PriceBar>& bars, int maxCount) {
    return Labels(ChooseDateTicks(bars, 0, bars.size(), maxCount));
}

struct PriceCase {
    double low;
    double high;
    int maxCount;
    std::vector<double> expected;
    int decimals;
};

void PrintTo(const PriceCase& c, std::ostream* out) {
    *out << c.low << " to " << c.high << " in " << c.maxCount;
}

class PriceTicksTest : public testing::TestWithParam<PriceCase> {};

TEST_P(PriceTicksTest, ChoosesRoundSteps) {
    const auto ticks = ChoosePriceTicks(GetParam().low, GetParam().high, GetParam().maxCount);
    ASSERT_EQ(ticks.values.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < ticks.values.size(); ++i)
        EXPECT_NEAR(ticks.values[i], GetParam().expected[i], 1e-9);
    EXPECT_EQ(ticks.decimals, GetParam().decimals);
    ASSERT_EQ(ticks.labels.size(), ticks.values.size());
    for (std::size_t i = 0; i < ticks.values.size(); ++i)
        EXPECT_EQ(ticks.labels[i], tessaly::FormatTick(ticks.values[i], ticks.decimals));
    // A case may show at most one tick more than maxCount.
    EXPECT_LE(static_cast<int>(ticks.values.size()), GetParam().maxCount + 1);
}

// 0..100 in 5 gives step 20 and six ticks. 12.3..13.1 gives step 0.2 with one decimal, and
// 1.0712..1.0791 step 0.002 with three. 95..2100 in 4 steps by 1000, while an empty or reversed
// range or a maxCount of 0 gives nothing.
INSTANTIATE_TEST_SUITE_P(Cases, PriceTicksTest,
                         testing::Values(PriceCase{0, 100, 5, {0, 20, 40, 60, 80, 100}, 0},
                                         PriceCase{12.3, 13.1, 4, {12.4, 12.6, 12.8, 13.0}, 1},
                                         PriceCase{1.0712, 1.0791, 4, {1.0720, 1.0740, 1.0760, 1.0780}, 3},
                                         PriceCase{-3, 7, 2, {0, 5}, 0},
                                         PriceCase{95, 2100, 4, {1000, 2000}, 0}, PriceCase{5, 5, 4, {}, 0},
                                         PriceCase{7, 3, 4, {}, 0}, PriceCase{0, 1, 0, {}, 0}));

TEST(PriceTicksTest, EndsForHugeValuesWithATinyRange) {
    // Near 1e15 adjacent doubles are 0.125 apart, so the range is a single step of the type. The
    // call must still finish with at most seven strictly increasing ticks.
    const auto ticks = ChoosePriceTicks(1e15, 1e15 + 0.125, 5);
    EXPECT_LE(ticks.values.size(), 7U);
    for (std::size_t i = 1; i < ticks.values.size(); ++i)
        EXPECT_GT(ticks.values[i], ticks.values[i - 1]);
}

TEST(PriceTicksTest, FormatsWithTheStepsDecimals) {
    EXPECT_EQ(tessaly::FormatTick(12.4, 1), "12.4");
    EXPECT_EQ(tessaly::FormatTick(1.072, 3), "1.072");
    // A tiny negative value rounds to "0.00" without a minus sign.
    EXPECT_EQ(tessaly::FormatTick(-1e-12, 2), "0.00");
    EXPECT_EQ(tessaly::FormatTick(1500, 0), "1500");
}

struct DateCase {
    const char* name;
    // The calendar days that hold a bar each.
    std::pair<double, double> range;
    int maxCount;
    std::vector<std::string> expected;
};

void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.name;
}

class DateTicksTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTicksTest, AlignsToTheCalendar) {
    EXPECT_EQ(AllDateLabels(EveryDay(GetParam().range.first, GetParam().range.second), GetParam().maxCount),
              GetParam().expected);
}

// As the span grows against maxCount the ticks move from days to Mondays, months, quarters, years
// and decades. Labels read d-Mon-yy, Mon-yy or a four-digit year. A reversed range holds no bars,
// and a maxCount of 0 leaves no room.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTicksTest,
    testing::Values(
        DateCase{"Days",
                 {Day(2005, 1, 3), Day(2005, 1, 7)},
                 10,
                 {"3-Jan-05", "4-Jan-05", "5-Jan-05", "6-Jan-05", "7-Jan-05"}},
        DateCase{"Mondays",
                 {Day(2005, 1, 1), Day(2005, 1, 31)},
                 6,
                 {"3-Jan-05", "10-Jan-05", "17-Jan-05", "24-Jan-05", "31-Jan-05"}},
        DateCase{"Months",
                 {Day(2004, 11, 15), Day(2005, 4, 15)},
                 6,
                 {"Dec-04", "Jan-05", "Feb-05", "Mar-05", "Apr-05"}},
        DateCase{
            "Quarters", {Day(2004, 12, 1), Day(2005, 12, 31)}, 5, {"Jan-05", "Apr-05", "Jul-05", "Oct-05"}},
        DateCase{"Years", {Day(2001, 6, 1), Day(2005, 6, 1)}, 6, {"2002", "2003", "2004", "2005"}},
        DateCase{"Decades", {Day(1976, 3, 1), Day(2026, 1, 1)}, 6, {"1980", "1990", "2000", "2010", "2020"}},
        DateCase{"NoBars", {Day(2005, 1, 3), Day(2005, 1, 2)}, 6, {}},
        DateCase{"NoRoom", {Day(2005, 1, 3), Day(2006, 1, 3)}, 0, {}}),
    [](const testing::TestParamInfo<DateCase>& info) { return info.param.name; });

TEST(DateTicksTest, NeverExceedsAboutTheCountAskedFor) {
    // Tries 40 combinations of maxCount, span and calendar-day or trading-day bars.
    for (int maxCount : {1, 3, 8, 15})
        for (double span : {3.0, 40.0, 400.0, 4000.0, 18000.0})
            for (const auto& bars : {EveryDay(Day(1980, 2, 10), Day(1980, 2, 10) + span),
                                     TradingDays(Day(1980, 2, 10), Day(1980, 2, 10) + span)}) {
                const auto ticks = ChooseDateTicks(bars, 0, bars.size(), maxCount);
                EXPECT_LE(static_cast<int>(ticks.size()), maxCount + 1) << maxCount << " " << span;
            }
}

// Among trading days a period's tick stands at its first bar, whatever day of the week or month
// that is, and counts only the bars in the range asked for.
TEST(DateTicksTest, FallOnTheFirstTradingDayOfAPeriod) {
    // 1-Jan-05 is a Saturday; 17-Jan-05 a holiday Monday.
    const auto bars = TradingDays(Day(2004, 11, 15), Day(2005, 4, 15), {Day(2005, 1, 17)});
    // 1-Jan-05 falls on a Saturday, yet January still gets its tick.
    EXPECT_EQ(AllDateLabels(bars, 6),
              (std::vector<std::string>{"Dec-04", "Jan-05", "Feb-05", "Mar-05", "Apr-05"}));
    const auto months = ChooseDateTicks(bars, 0, bars.size(), 6);
    ASSERT_EQ(months.size(), 5U);
    // The January tick sits on 3-Jan, the first trading day, and March's on 1-Mar.
    EXPECT_EQ(bars[months[1].bar].date, std::chrono::year(2005) / 1 / 3);
    EXPECT_EQ(bars[months[3].bar].date, std::chrono::year(2005) / 3 / 1);

    const auto january = TradingDays(Day(2005, 1, 1), Day(2005, 1, 31), {Day(2005, 1, 17)});
    // With 17-Jan closed, that week's tick moves to Tuesday 18-Jan.
    EXPECT_EQ(AllDateLabels(january, 6),
              (std::vector<std::string>{"3-Jan-05", "10-Jan-05", "18-Jan-05", "24-Jan-05", "31-Jan-05"}));
    // Every other bar, counted from the series' first so panning does not move the ticks.
    const auto first = static_cast<std::size_t>(
        std::find_if(january.begin(), january.end(),
                     [](const PriceBar& bar) { return bar.date == std::chrono::year(2005) / 1 / 6; }) -
        january.begin());
    // Asks for six bars starting at 6-Jan with room for three ticks. Ticks fall on every other bar
    // counted from index 0 of the series, not from first.
    const auto ticks = ChooseDateTicks(january, first, first + 6, 3);
    ASSERT_EQ(ticks.size(), 3U);
    for (const auto& tick : ticks)
        EXPECT_EQ(tick.bar % 2, 0U) << tick.label;
    // An empty range (5 to 5) and a maxCount of 0 give no ticks, even when the end lies past the
    // series.
    EXPECT_TRUE(ChooseDateTicks(january, 5, 5, 3).empty());
    EXPECT_TRUE(ChooseDateTicks(january, 0, 1000, 0).empty());
}

struct LogCase {
    double low;
    double high;
    int maxCount;
    std::vector<std::string> expected;
};

void PrintTo(const LogCase& c, std::ostream* out) {
    *out << c.low << " to " << c.high << " in " << c.maxCount;
}

class LogPriceTicksTest : public testing::TestWithParam<LogCase> {};

TEST_P(LogPriceTicksTest, ChoosesRoundValuesSpreadOnTheLogAxis) {
    const auto ticks = ChooseLogPriceTicks(GetParam().low, GetParam().high, GetParam().maxCount);
    EXPECT_EQ(ticks.labels, GetParam().expected);
    ASSERT_EQ(ticks.values.size(), ticks.labels.size());
    for (double value : ticks.values) {
        // Every tick must lie within [low, high].
        EXPECT_GE(value, GetParam().low);
        EXPECT_LE(value, GetParam().high);
    }
}

// 1..1000 with room for 10 steps through 1, 2 and 5 in each decade, and room for 4 falls back to
// whole decades. Narrow ranges such as 40..60 or 64..93 get plain steps of 10 or 5. A low of 0 or
// below, an empty range or a maxCount of 0 gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogPriceTicksTest,
    testing::Values(LogCase{1, 1000, 10, {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"}},
                    LogCase{1, 1000, 4, {"1", "10", "100", "1000"}}, LogCase{0.01, 1e6, 3, {"1", "100000"}},
                    LogCase{0.05, 0.5, 5, {"0.05", "0.1", "0.2", "0.5"}},
                    LogCase{40, 60, 4, {"40", "50", "60"}},
                    LogCase{64, 93, 7, {"65", "70", "75", "80", "85", "90"}},
                    LogCase{17, 120, 7, {"20", "30", "50", "100"}},
                    LogCase{1.5, 9.5, 16, {"2", "3", "4", "5", "6", "7", "8", "9"}}, LogCase{0, 10, 4, {}},
                    LogCase{-1, 10, 4, {}}, LogCase{5, 5, 4, {}}, LogCase{1, 10, 0, {}}));

TEST(VolumeTicksTest, AbbreviatesThousandsMillionsAndBillions) {
    // 2.4e6 in 3 gives 1M and 2M, and 1500 in 2 gives only 1K. A maximum of 0 gives no ticks.
    EXPECT_EQ(tessaly::ChooseVolumeTicks(2.4e6, 3).labels, (std::vector<std::string>{"1M", "2M"}));
    EXPECT_EQ(tessaly::ChooseVolumeTicks(1500, 2).labels, (std::vector<std::string>{"1K"}));
    EXPECT_TRUE(tessaly::ChooseVolumeTicks(0, 3).values.empty());
    EXPECT_EQ(tessaly::FormatVolume(750), "750");
    EXPECT_EQ(tessaly::FormatVolume(0), "0");
    // A fraction is kept only where it shows: 12500 is 12.5K, while 250000 and 3e6 print as 250K
    // and 3M.
    EXPECT_EQ(tessaly::FormatVolume(12500), "12.5K");
    EXPECT_EQ(tessaly::FormatVolume(250000), "250K");
    EXPECT_EQ(tessaly::FormatVolume(3e6), "3M");
    EXPECT_EQ(tessaly::FormatVolume(1.2e9), "1.2B");
}

} // namespace
