// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/quotesource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaly::test {
namespace {

// Only finite whole numbers of zero or more pass through unchanged; 9e15 is kept, while negatives,
// fractions, 1e16, NaN and infinity all give kNoWholeVolume.
TEST(WholeVolumeTest, MarksAVolumeThatIsNoWholeNumberOfZeroOrMore) {
    EXPECT_EQ(WholeVolume(0), 0);
    EXPECT_EQ(WholeVolume(44607200), 44607200);
    EXPECT_EQ(WholeVolume(9e15), 9000000000000000);
    EXPECT_EQ(WholeVolume(-1), kNoWholeVolume);
    EXPECT_EQ(WholeVolume(1250.5), kNoWholeVolume);
    EXPECT_EQ(WholeVolume(1e16), kNoWholeVolume);
    EXPECT_EQ(WholeVolume(std::nan("")), kNoWholeVolume);
    EXPECT_EQ(WholeVolume(std::numeric_limits<double>::infinity()), kNoWholeVolume);
}

} // namespace
} // namespace tessaly::test
