// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/schedule.h"
#include "support/casename.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// One time text and its minutes from midnight, e.g. "22:30" → 22·60+30 = 1350.
struct TimeCase {
    const char* name;
    const char* text;
    int minutes; // -1 for a text that is refused
};

// Lets gtest show a failing case by its name.
void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeOfDayTest : public ::testing::TestWithParam<TimeCase> {};

// A refused time says what a time looks like and repeats what was typed.
TEST_P(TimeOfDayTest, ReadsHoursAndMinutesOfOneDay) {
    const TimeCase& time = GetParam();
    std::string error;
    // Parsing reports why it refused through the error out-parameter, which the refused branch
    // below compares word for word.
    const auto parsed = ParseTimeOfDay(time.text, &error);
    if (time.minutes < 0) {
        EXPECT_FALSE(parsed) << time.text;
        EXPECT_EQ(error, "the time of day is written HH:MM, from 00:00 to 23:59, not \"" +
                             std::string(time.text) + "\"");
        return;
    }
    ASSERT_TRUE(parsed) << time.text << ": " << error;
    EXPECT_EQ(parsed->count(), time.minutes);
    // Round trip: writing the parsed time with TimeOfDayText and reading it again gives the same
    // value. This one-argument call takes no error string.
    EXPECT_EQ(ParseTimeOfDay(TimeOfDayText(*parsed)), parsed);
}

// Strict form: the hour has one or two digits and the minute exactly two ("7:05" and "07:05" both
// give 425). There is no blank, sign or seconds part, and the value runs from 0 to 1439.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeOfDayTest,
    ::testing::Values(TimeCase{"Midnight", "00:00", 0}, TimeCase{"Evening", "22:30", 1350},
                      TimeCase{"LastMinute", "23:59", 1439}, TimeCase{"OneDigitHour", "7:05", 425},
                      TimeCase{"TwoDigitHour", "07:05", 425}, TimeCase{"HourTooLarge", "24:00", -1},
                      TimeCase{"MinuteTooLarge", "12:60", -1}, TimeCase{"NoColon", "1230", -1},
                      TimeCase{"OneDigitMinute", "12:3", -1}, TimeCase{"Empty", "", -1},
                      TimeCase{"ColonOnly", ":", -1}, TimeCase{"Letters", "ab:cd", -1},
                      TimeCase{"NegativeHour", "-1:05", -1}, TimeCase{"PlusSign", "+1:05", -1},
                      TimeCase{"LeadingBlank", " 12:30", -1}, TimeCase{"TrailingBlank", "12:30 ", -1},
                      TimeCase{"ThreeDigitHour", "123:00", -1}, TimeCase{"Seconds", "12:30:00", -1}),
    test::NameFrom<&TimeCase::name>());

// Same case struct as the strict test, but for the looser reader of what a user types into a time
// field.
class TypedTimeOfDayTest : public ::testing::TestWithParam<TimeCase> {};

// A time field takes what a user types, with or without a separator.
TEST_P(TypedTimeOfDayTest, ReadsWhatIsTyped) {
    const TimeCase& time = GetParam();
    const auto read = ReadTypedTimeOfDay(time.text);
    if (time.minutes < 0)
        EXPECT_FALSE(read) << time.text;
    else
        EXPECT_EQ(read, std::chrono::minutes(time.minutes)) << time.text;
}

// The typed reader allows what the strict one refuses. Three or four digits split into hour and
// minute ("605" → 6:05 → 365), and a lone hour means minute zero ("18" → 1080). A dot or "h" may
// stand for the colon, and blanks around the text are allowed (" 0715 " → 435). Ranges stay the
// same, and the minute still needs two digits.
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedTimeOfDayTest,
    ::testing::Values(TimeCase{"FourDigits", "1805", 1085}, TimeCase{"ThreeDigits", "605", 365},
                      TimeCase{"OneDigitHourColon", "6:05", 365}, TimeCase{"Colon", "18:05", 1085},
                      TimeCase{"Dot", "18.05", 1085}, TimeCase{"LetterH", "18h05", 1085},
                      TimeCase{"HourAlone", "18", 1080}, TimeCase{"OneDigit", "7", 420},
                      TimeCase{"Blanks", " 0715 ", 435}, TimeCase{"Midnight", "0000", 0},
                      TimeCase{"HourTooLarge", "2405", -1}, TimeCase{"MinuteTooLarge", "1860", -1},
                      TimeCase{"FiveDigits", "18050", -1}, TimeCase{"OneDigitMinute", "18:5", -1},
                      TimeCase{"Letters", "six", -1}, TimeCase{"Empty", "", -1}, TimeCase{"Sign", "-605", -1},
                      TimeCase{"TwoSeparators", "18:05:00", -1}),
    test::NameFrom<&TimeCase::name>());

// Each part is padded to two digits, so 425 minutes is "07:05" and never "7:5".
TEST(TimeOfDayText, WritesTwoDigitsEach) {
    EXPECT_EQ(TimeOfDayText(std::chrono::minutes(0)), "00:00");
    EXPECT_EQ(TimeOfDayText(std::chrono::minutes(425)), "07:05");
    EXPECT_EQ(TimeOfDayText(std::chrono::minutes(1439)), "23:59");
}

} // namespace
} // namespace tessaly
