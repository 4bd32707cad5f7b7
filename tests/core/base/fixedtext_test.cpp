// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/fixedtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace tessaly {
namespace {

std::string Fixed(double value, int decimals) {
    // 512 bytes hold the fixed text of the largest finite double with 12 decimals.
    char text[512];
    const auto result = FixedChars(text, text + sizeof text, value, decimals);
    // Both helpers give the same marker on failure, so a case where both refuse still compares
    // equal.
    return result.ec == std::errc() ? std::string(text, result.ptr) : "(too large)";
}

std::string Reference(double value, int decimals) {
    char text[512];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(text, result.ptr) : "(too large)";
}

// Every text must be the one std::to_chars writes: prices as a download rescales them, exact ties
// (which round to even), values just beside them, the ends of the short way's range and numbers
// outside it.
TEST(FixedCharsTest, WritesWhatToCharsWrites) {
    const double chosen[] = {0.125,
                             0.375,
                             2.5,
                             0.5,
                             1.005,
                             1.015,
                             1.025,
                             0.005,
                             0.0049999,
                             12.345,
                             1e-7,
                             1e-12,
                             999.995,
                             1e9,
                             9.99e8,
                             1e9 - 1,
                             123456789.5,
                             1e20,
                             5e-324,
                             0,
                             -0.0,
                             -1.25,
                             1.0,
                             42,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             std::nan("")};
    // Each chosen value is checked with every decimal count from 0 to 12.
    for (const double value : chosen)
        for (int decimals = 0; decimals <= 12; ++decimals)
            EXPECT_EQ(Fixed(value, decimals), Reference(value, decimals)) << value << " " << decimals;

    // A fixed seed makes every run draw the same values.
    std::mt19937_64 random(22);
    std::uniform_real_distribution<double> price(0.0001, 5000.0);
    std::uniform_int_distribution<int> cents(1, 500000);
    for (int i = 0; i < 50000; ++i) {
        const int decimals = i % 7;
        const double drawn = price(random);
        // A decimal tie such as 123.455 for two decimals, from cents 12345; its double lies just
        // above or below the true midpoint, so the rounding has to follow the exact binary value.
        const double tie = cents(random) / 100.0 + 0.005;
        // The next double toward zero, just below the tie.
        const double next = std::nextafter(tie, 0.0);
        for (const double value : {drawn, tie, next, drawn * 0.5})
            ASSERT_EQ(Fixed(value, decimals), Reference(value, decimals)) << value << " " << decimals;
    }
}

TEST(FixedCharsTest, SaysWhenTheTextDoesNotFit) {
    char text[4];
    // "12.50" needs 5 characters and the buffer holds 4.
    EXPECT_EQ(FixedChars(text, text + sizeof text, 12.5, 2).ec, std::errc::value_too_large);
    // "2.50" fills the 4 characters exactly, with no terminator written.
    const auto fits = FixedChars(text, text + sizeof text, 2.5, 2);
    ASSERT_EQ(fits.ec, std::errc());
    EXPECT_EQ(std::string(text, fits.ptr), "2.50");
}

} // namespace
} // namespace tessaly
