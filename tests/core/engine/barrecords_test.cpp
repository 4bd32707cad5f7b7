// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barrecords.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

using namespace std::chrono;

TEST(BarRecordsTest, RescalesARecordWhereAdjusted) {
    const Bar plain{2005y / January / 5, 1.5, 2, 1, 1.75, 1.75, 1000};
    const Bar adjusted{2005y / January / 6, 10, 12, 8, 11, 5.5, 2000};
    const Bar finer{2005y / January / 7, 3, 3, 3, 3, 1.125, 30};
    std::string block = "kept,";
    EXPECT_FALSE(AppendRecordOfBar(block, plain));
    EXPECT_EQ(block, "kept,5-Jan-05,1.5,2,1,1.75,1000,1.75");
    EXPECT_EQ(block, "kept," + RecordOf(plain));
    block.clear();
    EXPECT_TRUE(AppendRecordOfBar(block, adjusted));
    EXPECT_EQ(block, "6-Jan-05,5.00,6.00,4.00,5.50,2000,5.5");
    block.clear();
    EXPECT_TRUE(AppendRecordOfBar(block, finer));
    EXPECT_EQ(block, "7-Jan-05,1.125,1.125,1.125,1.125,30,1.125");
}

} // namespace
} // namespace tessaly
