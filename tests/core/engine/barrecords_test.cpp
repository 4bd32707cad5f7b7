// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barrecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

// A bar of January 2005 whose prices are all `price`, told apart from others of its day by it.
Bar JanuaryBar(unsigned day, double price) {
    return Bar{2005y / January / static_cast<int>(day), price, price, price, price, price, 100};
}

struct CleanCase {
    const char* name;
    std::vector<Bar> bars;
    std::vector<Bar> expected;
    int dropped;
};

void PrintTo(const CleanCase& c, std::ostream* out) {
    *out << c.name;
}

class CleanBarsTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanBarsTest, LeavesOneUsableBarPerDateOldestFirst) {
    std::vector<Bar> bars = GetParam().bars;
    EXPECT_EQ(CleanBars(bars), GetParam().dropped);
    EXPECT_EQ(bars, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CleanBarsTest,
    testing::Values(CleanCase{"NewestFirst",
                              {JanuaryBar(5, 3), JanuaryBar(4, 2), JanuaryBar(3, 1)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(5, 3)},
                              0},
                    CleanCase{"OldestFirst",
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(5, 3)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(5, 3)},
                              0},
                    CleanCase{"Mixed",
                              {JanuaryBar(4, 2), JanuaryBar(5, 3), JanuaryBar(3, 1)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(5, 3)},
                              0},
                    // A day sent again corrects it, in either order of the answer.
                    CleanCase{"NewestFirstWithADaySentTwice",
                              {JanuaryBar(5, 3), JanuaryBar(4, 2), JanuaryBar(4, 7), JanuaryBar(3, 1)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 7), JanuaryBar(5, 3)},
                              0},
                    CleanCase{"OldestFirstWithADaySentTwice",
                              {JanuaryBar(3, 1), JanuaryBar(4, 2), JanuaryBar(4, 7), JanuaryBar(4, 8)},
                              {JanuaryBar(3, 1), JanuaryBar(4, 8)},
                              0},
                    CleanCase{"UnusableBarsAreDroppedAndCounted",
                              {JanuaryBar(5, 3), JanuaryBar(4, 0), JanuaryBar(3, -1), JanuaryBar(2, 1)},
                              {JanuaryBar(2, 1), JanuaryBar(5, 3)},
                              2},
                    CleanCase{"Empty", {}, {}, 0}),
    [](const testing::TestParamInfo<CleanCase>& info) { return info.param.name; });

TEST(BarRecordsTest, AppendsEachRecordAfterALineBreakRescalingWhereAdjusted) {
    const Bar plain{2005y / January / 5, 1.5, 2, 1, 1.75, 1.75, 1000};
    const Bar adjusted{2005y / January / 6, 10, 12, 8, 11, 5.5, 2000};
    const Bar finer{2005y / January / 7, 3, 3, 3, 3, 1.125, 30};
    std::string block = "\r\nkept";
    const BarRecords written = AppendRecordsOfBars(block, {plain, adjusted, finer});
    EXPECT_EQ(block, "\r\nkept"
                     "\r\n5-Jan-05,1.5,2,1,1.75,1000,1.75"
                     "\r\n6-Jan-05,5.00,6.00,4.00,5.50,2000,5.5"
                     "\r\n7-Jan-05,1.125,1.125,1.125,1.125,30,1.125");
    EXPECT_EQ(written.count, 3);
    EXPECT_TRUE(written.rescaled);

    std::string unscaled;
    EXPECT_FALSE(AppendRecordsOfBars(unscaled, {plain}).rescaled);
    EXPECT_EQ(unscaled, "\r\n" + RecordOf(plain));
}

} // namespace
} // namespace tessaly
