// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barcheck.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

// A bar of January 2005 whose prices are all `price`, told apart from others of its day by it.
Bar JanuaryBar(unsigned day, double price) {
    // The fields after the date are open, high, low, close, adjusted close and volume. With all
    // prices equal, the bar is usable whenever the price is above zero.
    return Bar{2005y / January / static_cast<int>(day), price, price, price, price, price, 100};
}

// A bar of 5 January 2005 with a range of 10..11 and the given open and close.
Bar RangeBar(double open, double close) {
    // The adjusted close is set to the close.
    return Bar{2005y / January / 5, open, 11, 10, close, close, 100};
}

struct CleanCase {
    const char* name;
    std::vector<Bar> bars;
    std::vector<Bar> expected;
    // The days of January left without a bar.
    std::vector<unsigned> dropped;
};

void PrintTo(const CleanCase& c, std::ostream* out) {
    *out << c.name;
}

class CleanBarsTest : public testing::TestWithParam<CleanCase> {};

// CleanBars sorts `bars` in place and returns one dropped entry for each date left without a bar.
// A faulty bar on a date that still keeps a usable bar is not reported.
TEST_P(CleanBarsTest, LeavesTheLastUsableBarOfEachDateOldestFirst) {
    std::vector<Bar> bars = GetParam().bars;
    std::vector<unsigned> dropped;
    for (const DroppedBar& bar : CleanBars(bars))
        dropped.push_back(static_cast<unsigned>(bar.bar.date.day()));
    EXPECT_EQ(bars, GetParam().expected);
    EXPECT_EQ(dropped, GetParam().dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CleanBarsTest,
    testing::Values(CleanCase{"newest first",
                              {JanuaryBar(5, 3), JanuaryBar(4, 2), JanuaryBar(3, 1)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(5, 3)},
                              {}},
                    CleanCase{"oldest first",
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(5, 3)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(5, 3)},
                              {}},
                    CleanCase{"mixed",
                              {JanuaryBar(4, 2), JanuaryBar(5, 3), JanuaryBar(3, 1)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(5, 3)},
                              {}},
                    // A day sent again corrects it, in either order of the answer.
                    CleanCase{"newest first with a day sent twice",
                              {JanuaryBar(5, 3), JanuaryBar(4, 2), JanuaryBar(4, 7), JanuaryBar(3, 1)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 7), JanuaryBar(5, 3)},
                              {}},
                    CleanCase{"oldest first with a day sent twice",
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(4, 7), JanuaryBar(4, 8)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 8)},
                              {}},
                    // Of a day sent twice the bar that can be stored stays, sent first or last.
                    CleanCase{"an impossible repeat gives way",
                              {JanuaryBar(3, 1), RangeBar(10, 10.5), RangeBar(10, 33)},
                              {JanuaryBar(3, 1), RangeBar(10, 10.5)},
                              {}},
                    CleanCase{"an impossible first bar gives way",
                              {RangeBar(10, 33), RangeBar(10, 10.5)},
                              {RangeBar(10, 10.5)},
                              {}},
                    CleanCase{"days without a usable bar are dropped",
                              {JanuaryBar(5, 3), JanuaryBar(4, 0), JanuaryBar(3, -1), JanuaryBar(3, 0),
                               JanuaryBar(2, 1)},
                              {JanuaryBar(2, 1), JanuaryBar(5, 3)},
                              {3, 4}},
                    CleanCase{"empty", {}, {}, {}}),
    test::NameFrom<&CleanCase::name>());

struct FaultCase {
    const char* name;
    Bar bar;
    // What FaultText says; empty for a bar that can be stored.
    std::string fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultOfTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultOfTest, TellsWhatKeepsABarOut) {
    const auto fault = FaultOf(GetParam().bar);
    // When FaultOf finds no fault, the expected text is empty. Otherwise the fault is paired with
    // its bar and turned into text.
    EXPECT_EQ(fault ? FaultText({GetParam().bar, *fault}) : std::string(), GetParam().fault);
}

Bar WithVolume(std::int64_t volume) {
    // The base bar is usable, so any fault found comes only from the field changed below.
    Bar bar = RangeBar(10.5, 10.5);
    bar.volume = volume;
    return bar;
}

Bar WithAdjustedClose(double adjusted) {
    Bar bar = RangeBar(10.5, 10.5);
    bar.adjustedClose = adjusted;
    return bar;
}

INSTANTIATE_TEST_SUITE_P(
    Bars, FaultOfTest,
    testing::Values(
        FaultCase{"within the range", RangeBar(10, 11), ""},
        FaultCase{"a close rounded a cent above the high", RangeBar(10.5, 11.05), ""},
        FaultCase{"an open rounded a cent below the low", RangeBar(9.96, 10.5), ""},
        FaultCase{"a close three times the high", RangeBar(10.5, 33), "close 33 outside low..high 10..11"},
        FaultCase{"a close just beyond the tolerance", RangeBar(10.5, 11.06),
                  "close 11.06 outside low..high 10..11"},
        FaultCase{"an open below the low", RangeBar(9.9, 10.5), "open 9.9 outside low..high 10..11"},
        FaultCase{"zero prices", Bar{2024y / June / 27, 0, 0, 0, 0, 0, 0},
                  "a price zero, negative or missing"},
        FaultCase{"a price not a number", RangeBar(std::nan(""), 10.5), "a price zero, negative or missing"},
        FaultCase{"high below low", Bar{2005y / January / 5, 5, 4, 6, 5, 5, 1}, "high 4 below low 6"},
        FaultCase{"no calendar date", Bar{2005y / February / 30, 1, 1, 1, 1, 1, 1}, "no calendar date"},
        FaultCase{"no whole volume", WithVolume(kNoWholeVolume), "volume not a whole number of zero or more"},
        FaultCase{"no volume at all", WithVolume(0), ""},
        FaultCase{"an adjusted close not a number", WithAdjustedClose(std::nan("")), "no adjusted close"},
        FaultCase{"an infinite adjusted close", WithAdjustedClose(std::numeric_limits<double>::infinity()),
                  "no adjusted close"}),
    test::NameFrom<&FaultCase::name>());

TEST(DroppedBarTest, NamesTheDateAsSentEvenWhenTheCalendarHasNone) {
    // The date is written as year-month-day exactly as it was sent, even for a day such as 30
    // February.
    EXPECT_EQ(DroppedDateText({Bar{2024y / June / 27}, BarFault::PriceNotPositive}), "2024-06-27");
    EXPECT_EQ(DroppedDateText({Bar{2024y / February / 30}, BarFault::NoCalendarDate}), "2024-02-30");
}

} // namespace
} // namespace tessaly
