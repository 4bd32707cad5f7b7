// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/pricetext.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tessaly {
namespace {

std::optional<std::string> Shortest(double value) {
    char text[32];
    char* end = text;
    if (!WriteShortestPrice(end, value))
        return std::nullopt;
    return std::string(text, end);
}

std::optional<std::string> Fixed(double value, int decimals) {
    char text[32];
    char* end = text;
    if (!WriteFixedPrice(end, value, decimals))
        return std::nullopt;
    return std::string(text, end);
}

std::string ShortestReference(double value) {
    char text[512];
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr};
}

std::string FixedReference(double value, int decimals) {
    char text[512];
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr};
}

// Whatever a writer writes must be what std::to_chars writes.
void ExpectLikeToChars(double value) {
    if (const auto text = Shortest(value)) {
        ASSERT_EQ(*text, ShortestReference(value)) << value;
    }
    for (int decimals = 0; decimals <= 15; ++decimals) {
        if (const auto text = Fixed(value, decimals)) {
            ASSERT_EQ(*text, FixedReference(value, decimals)) << value << " " << decimals;
        }
    }
}

double Read(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TEST(PriceTextTest, WritesTheUsualPricesAsToCharsDoes) {
    const std::vector<std::pair<double, std::string>> shortest = {
        {50, "50"},
        {1.1217, "1.1217"},
        {0.00042, "0.00042"},
        {20.1, "20.1"},
        {0.1, "0.1"},
        {123456.789, "123456.789"},
        {1e-15, "0.000000000000001"},
        {999999999999999, "999999999999999"},
    };
    for (const auto& [value, text] : shortest)
        EXPECT_EQ(Shortest(value), text) << value;
    // Ties of the exact binary value round to even; the nearest number below a tie rounds down.
    const std::vector<std::tuple<double, int, std::string>> fixed = {
        {20.125, 2, "20.12"},
        {20.375, 2, "20.38"},
        {2.5, 0, "2"},
        {0.5, 0, "0"},
        {1.005, 2, "1.00"},
        {0.001, 2, "0.00"},
        {0.1, 15, "0.100000000000000"},
        {40.13 * 0.5, 2, "20.07"},
        {7, 3, "7.000"},
    };
    for (const auto& [value, decimals, text] : fixed)
        EXPECT_EQ(Fixed(value, decimals), text) << value << " " << decimals;
}

TEST(PriceTextTest, LeavesOtherValuesToToChars) {
    const double others[] = {0,           -0.0, -1.25, 1e15, 1e300, std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (const double value : others) {
        EXPECT_EQ(Shortest(value), std::nullopt) << value;
        EXPECT_EQ(Fixed(value, 2), std::nullopt) << value;
    }
    // Seventeen digits are needed to read back as this value, hundreds as the smallest double.
    EXPECT_EQ(Shortest(0.1 + 0.2), std::nullopt);
    EXPECT_EQ(Shortest(5e-324), std::nullopt);
    EXPECT_EQ(Fixed(1.5, 16), std::nullopt);
}

// Prices as services send them and as a download rescales them, ties and their neighbours, and
// numbers drawn over the whole range.
TEST(PriceTextTest, AgreesWithToCharsOnDrawnValues) {
    std::mt19937_64 random(22);
    std::uniform_int_distribution<long long> digits(1, 99999999);
    std::uniform_int_distribution<int> places(0, 8);
    std::uniform_real_distribution<double> factor(0.01, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 60);
    for (const double tiny : {5e-324, std::numeric_limits<double>::min(), 1e-300, 1e-20})
        ExpectLikeToChars(tiny);
    for (int i = 0; i < 20000; ++i) {
        const std::string whole = std::to_string(digits(random));
        const auto point = static_cast<std::size_t>(places(random));
        const std::string text = point < whole.size() ? whole.substr(0, whole.size() - point) + "." +
                                                            whole.substr(whole.size() - point)
                                                      : "0." + std::string(point - whole.size(), '0') + whole;
        const double price = Read(text);
        const double adjusted = price * factor(random);
        const double drawn = std::ldexp(factor(random), exponent(random));
        // A price sent with eight digits at most never needs the general way.
        ASSERT_TRUE(Shortest(price)) << text;
        ASSERT_TRUE(Fixed(adjusted, 2)) << adjusted;
        for (const double value : {price, price * 0.5, price / 3, adjusted, std::nextafter(price, 0.0),
                                   std::nextafter(price, 1e300), drawn})
            ExpectLikeToChars(value);
    }
}

// The digits of a number's text after its point.
std::size_t Decimals(const std::string& text) {
    const auto point = text.find('.');
    return point == std::string::npos ? 0 : text.size() - point - 1;
}

// The significant digits of a number's text.
std::size_t SignificantDigits(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c != '.')
            digits += c;
    }
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? 0 : digits.size() - first;
}

// Values at the edges of each power of ten and of two decimals: the shortest text of fifteen digits
// or fewer, fifteen decimals at most, is always written, and as std::to_chars writes it.
TEST(PriceTextTest, WritesEveryShortestTextOfFifteenDigitsOrFewer) {
    std::vector<double> values = {1 - 0x1p-53,
                                  0.999999999999999,
                                  999999999999999,
                                  99999999999999.9,
                                  123456789012345,
                                  1.23456789012345,
                                  0.000000000000001,
                                  9999999999999.99,
                                  10000000000000.1,
                                  0.005,
                                  0.015,
                                  0.995,
                                  20.1,
                                  20.10000000000001};
    for (int exponent = -15; exponent <= 14; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (const double value : {power, power * 9.99999999999999, power * 1.00000000000001, power * 5})
            for (const double near : {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)})
                values.push_back(near);
    }
    for (const double value : values) {
        const std::string reference = ShortestReference(value);
        if (SignificantDigits(reference) <= 15 && Decimals(reference) <= 15) {
            EXPECT_EQ(Shortest(value), reference) << value;
        } else if (const auto text = Shortest(value)) {
            EXPECT_EQ(*text, reference) << value;
        }
    }
}

} // namespace
} // namespace tessaly
