// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barrecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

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
