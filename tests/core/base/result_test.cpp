// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

struct Why {
    std::string text;
};

// Each branch converts implicitly into the Result: a Why into its error state, a vector into its
// value state.
Result<std::vector<int>, Why> Halves(int number) {
    if (number % 2 != 0)
        return Why{std::to_string(number) + " is odd"};
    return std::vector<int>{number / 2, number / 2};
}

Result<void, Why> Even(int number) {
    if (number % 2 != 0)
        return Why{"odd"};
    // An empty brace list makes the success state of a Result that carries no value.
    return {};
}

TEST(ResultTest, HoldsTheValueOrTheError) {
    auto halves = Halves(8);
    // ASSERT ends the test on failure, so Value() is never read from an error result.
    ASSERT_TRUE(halves);
    EXPECT_TRUE(halves.Ok());
    EXPECT_EQ(halves.Value(), (std::vector<int>{4, 4}));
    // Value() on a non-const Result gives access to the held vector itself, so the push_back shows
    // in the next call as size 3.
    halves.Value().push_back(0);
    EXPECT_EQ(halves.Value().size(), 3u);

    const auto odd = Halves(7);
    EXPECT_FALSE(odd);
    EXPECT_FALSE(odd.Ok());
    EXPECT_EQ(odd.Error().text, "7 is odd");
}

TEST(ResultTest, WithoutAValueOnlyTheErrorCounts) {
    EXPECT_TRUE(Even(2));
    const auto odd = Even(3);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.Error().text, "odd");
}

} // namespace
} // namespace tessaly
