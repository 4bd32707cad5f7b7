// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/schedule.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct TimeCase {
    const char* text;
    int minutes; // -1 for a text that is refused
};

class TimeOfDayTest : public ::testing::TestWithParam<TimeCase> {};

// A refused time says what a time looks like and repeats what was typed.
TEST_P(TimeOfDayTest, ReadsHoursAndMinutesOfOneDay) {
    const TimeCase& time = GetParam();
    std::string error;
    const auto parsed = ParseTimeOfDay(time.text, &error);
    if (time.minutes < 0) {
        EXPECT_FALSE(parsed) << time.text;
        EXPECT_EQ(error, "the time of day is written HH:MM, from 00:00 to 23:59, not \"" +
                             std::string(time.text) + "\"");
        return;
    }
    ASSERT_TRUE(parsed) << time.text << ": " << error;
    EXPECT_EQ(parsed->count(), time.minutes);
    EXPECT_EQ(ParseTimeOfDay(TimeOfDayText(*parsed)), parsed);
}

INSTANTIATE_TEST_SUITE_P(Times, TimeOfDayTest,
                         ::testing::Values(TimeCase{"00:00", 0}, TimeCase{"22:30", 1350},
                                           TimeCase{"23:59", 1439}, TimeCase{"7:05", 425},
                                           TimeCase{"07:05", 425}, TimeCase{"24:00", -1},
                                           TimeCase{"12:60", -1}, TimeCase{"1230", -1}, TimeCase{"12:3", -1},
                                           TimeCase{"", -1}, TimeCase{":", -1}, TimeCase{"ab:cd", -1},
                                           TimeCase{"-1:05", -1}, TimeCase{"+1:05", -1},
                                           TimeCase{" 12:30", -1}, TimeCase{"12:30 ", -1},
                                           TimeCase{"123:00", -1}, TimeCase{"12:30:00", -1}));

TEST(TimeOfDayText, WritesTwoDigitsEach) {
    EXPECT_EQ(TimeOfDayText(std::chrono::minutes(0)), "00:00");
    EXPECT_EQ(TimeOfDayText(std::chrono::minutes(425)), "07:05");
    EXPECT_EQ(TimeOfDayText(std::chrono::minutes(1439)), "23:59");
}

} // namespace
} // namespace tessaly
