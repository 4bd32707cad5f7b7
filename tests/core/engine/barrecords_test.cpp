// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barrecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <string>

namespace tessaly {
namespace {

using namespace std::chrono;

TEST(BarRecordsTest, RescalesARecordWhereAdjusted) {
    const Bar plain{2005y / January / 5, 1.5, 2, 1, 1.75, 1.75, 1000};
    const Bar adjusted{2005y / January / 6, 10, 12, 8, 11, 5.5, 2000};
    const Bar finer{2005y / January / 7, 3, 3, 3, 3, 1.125, 30};
    std::string block = "kept,";
    // A bar whose adjusted close equals its close is written unscaled, in the same form as
    // RecordOf. The call returns false and appends to what `block` already held.
    EXPECT_FALSE(AppendRecordOfBar(block, plain));
    EXPECT_EQ(block, "kept,5-Jan-05,1.5,2,1,1.75,1000,1.75");
    EXPECT_EQ(block, "kept," + RecordOf(plain));
    block.clear();
    EXPECT_TRUE(AppendRecordOfBar(block, adjusted));
    // The factor is 5.5 / 11 = 0.5, so open 10 becomes 5.00, high 12 becomes 6.00 and low 8
    // becomes 4.00. The close column gets the adjusted close itself. Two decimals is the minimum.
    EXPECT_EQ(block, "6-Jan-05,5.00,6.00,4.00,5.50,2000,5.5");
    block.clear();
    EXPECT_TRUE(AppendRecordOfBar(block, finer));
    // The adjusted close 1.125 has three decimals, so every scaled price is written with three: 3
    // × 0.375 = 1.125.
    EXPECT_EQ(block, "7-Jan-05,1.125,1.125,1.125,1.125,30,1.125");
}

std::string Fixed(double value, int decimals) {
    char text[512];
    // The buffer is large enough for any value drawn here, written in fixed notation with the few
    // decimals asked for.
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr};
}

// The record of a bar that needs rescaling as std::to_chars writes its numbers.
std::string RescaledReference(const Bar& bar) {
    const std::string plain = RecordOf(bar);
    // The decimals to use come from the adjusted close as RecordOf writes it, which is the last
    // field. Two is the minimum.
    const std::string adjusted = plain.substr(plain.rfind(',') + 1);
    const auto point = adjusted.find('.');
    const int decimals =
        std::max(2, point == std::string::npos ? 0 : static_cast<int>(adjusted.size() - point - 1));
    const double factor = bar.adjustedClose / bar.close;
    return plain.substr(0, plain.find(',')) + "," + Fixed(bar.open * factor, decimals) + "," +
           Fixed(bar.high * factor, decimals) + "," + Fixed(bar.low * factor, decimals) + "," +
           Fixed(bar.adjustedClose, decimals) + "," + std::to_string(bar.volume) + "," + adjusted;
}

// Prices as services send them, adjusted closes of any number of decimals (a whole one among them),
// volumes of any length and days of two centuries, some of them no calendar dates: each record is the
// one the general writers give.
TEST(BarRecordsTest, RecordsOfDrawnBarsAreTheGeneralWritersOnes) {
    // A fixed seed makes every run draw the same bars.
    std::mt19937_64 random(33);
    std::uniform_int_distribution<long long> cents(1, 99999999);
    std::uniform_int_distribution<int> places(0, 6);
    std::uniform_int_distribution<int> magnitude(0, 13);
    std::uniform_real_distribution<double> factor(0.01, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double close = static_cast<double>(cents(random)) / 100;
        const double scale = std::pow(10.0, places(random));
        // The adjusted close has at most `places` decimals and never falls below one unit of its
        // last place. When the scale is 1, it is a whole number.
        const double adjusted = std::max(1.0, std::round(close * factor(random) * scale)) / scale;
        const auto volume = static_cast<std::int64_t>(std::pow(10.0, magnitude(random)) * factor(random));
        const auto date =
            year(static_cast<int>(1900 + random() % 200)) / month(1 + random() % 12) / day(1 + random() % 31);
        // High and low sit one percent above and below the close, so the drawn bars stay within
        // their range.
        const Bar bar{date, close, close * 1.01, close * 0.99, close, adjusted, volume};
        std::string record;
        const bool rescaled = AppendRecordOfBar(record, bar);
        // The reference depends on the path taken. Rescaled bars are compared with std::to_chars
        // output, and the others with RecordOf.
        ASSERT_EQ(record, rescaled ? RescaledReference(bar) : RecordOf(bar))
            << close << " " << adjusted << " " << RecordOf(bar);
    }
}

} // namespace
} // namespace tessaly
