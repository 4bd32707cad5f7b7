// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessaly {
namespace {

// One text and the value ReadDecimal is expected to read from it; any text without a leading
// number is expected to read as 0.
struct DecimalCase {
    const char* text;
    double value;
};

// Found by gtest through argument-dependent lookup, so a failing case is shown by its text instead
// of the struct's raw bytes.
void PrintTo(const DecimalCase& c, std::ostream* out) {
    *out << c.text;
}

class ReadDecimalTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(ReadDecimalTest, TakesTheLongestNumericPrefix) {
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so a value such as 0.15 from
    // "1.5E-1x" need not match bit for bit.
    EXPECT_DOUBLE_EQ(ReadDecimal(GetParam().text), GetParam().value) << GetParam().text;
}

// The cases show the rules: leading blanks are skipped and whatever follows the number is ignored,
// "1e" reads as 1 because an exponent without digits is left off, and "nan", "inf" and "0x10" all
// read as 0.
INSTANTIATE_TEST_SUITE_P(Texts, ReadDecimalTest,
                         testing::Values(DecimalCase{"12.50", 12.5}, DecimalCase{"  -3.25abc", -3.25},
                                         DecimalCase{"+7", 7}, DecimalCase{".5", 0.5}, DecimalCase{"5.", 5},
                                         DecimalCase{"1e3", 1000}, DecimalCase{"1e", 1},
                                         DecimalCase{"1.5E-1x", 0.15}, DecimalCase{"abc", 0},
                                         DecimalCase{"", 0}, DecimalCase{"-", 0}, DecimalCase{".", 0},
                                         DecimalCase{"N/A", 0}, DecimalCase{"nan", 0}, DecimalCase{"inf", 0},
                                         DecimalCase{"0x10", 0}, DecimalCase{"712345.67", 712345.67}));

TEST(ReadIntegerTest, TakesSignAndDigits) {
    EXPECT_EQ(ReadInteger("4821300"), 4821300);
    // The dot ends the digits, so -12.9 gives -12 with no rounding, just as the comma ends
    // "12,000" at 12.
    EXPECT_EQ(ReadInteger(" -12.9"), -12);
    EXPECT_EQ(ReadInteger("12,000"), 12);
    EXPECT_EQ(ReadInteger("x1"), 0);
    EXPECT_EQ(ReadInteger("12345678901"), 12345678901);
    // A value past the int64 range is expected to stop at the largest int64 rather than wrap
    // around.
    EXPECT_EQ(ReadInteger("99999999999999999999999"), std::numeric_limits<std::int64_t>::max());
}

TEST(FormatTest, WritesAsPrintfWould) {
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(-42), "-42");
    EXPECT_EQ(FormatInteger(12345678901), "12345678901");
    EXPECT_EQ(FormatPrice(12.5), "12.50");
    // The double nearest 0.005 lies slightly above it, so rounding to two decimals gives 0.01.
    EXPECT_EQ(FormatPrice(0.005), "0.01");
    EXPECT_EQ(FormatPrice(712345.67), "712345.67");
    EXPECT_EQ(FormatPrice(-1.234), "-1.23");
}

TEST(FormatTest, GroupsThousandsForTheReports) {
    EXPECT_EQ(FormatCount(0), "0");
    EXPECT_EQ(FormatCount(999), "999");
    EXPECT_EQ(FormatCount(5063), "5,063");
    // Only digits are grouped: the minus sign stays in front, and "-123" with three digits gets no
    // comma.
    EXPECT_EQ(FormatCount(-1234567), "-1,234,567");
    EXPECT_EQ(FormatCount(-123), "-123");
}

TEST(StartsWithNumberTest, TellsNumbersFromText) {
    EXPECT_TRUE(StartsWithNumber(" 1"));
    EXPECT_TRUE(StartsWithNumber("-.5"));
    EXPECT_FALSE(StartsWithNumber("N/A"));
    // A lone sign is no number, while a sign followed by ".5" is one.
    EXPECT_FALSE(StartsWithNumber("-"));
}

} // namespace
} // namespace tessaly
