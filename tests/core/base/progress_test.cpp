// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tessaly {
namespace {

// name becomes each test's name through the lambda of the instantiation, so it may hold only
// letters, digits and underscores.
struct PercentCase {
    std::string name;
    std::int64_t done;
    std::int64_t total;
    int percent;
};

class ProgressPercentTest : public testing::TestWithParam<PercentCase> {};

TEST_P(ProgressPercentTest, StaysWithinTheRange) {
    const PercentCase& c = GetParam();
    // Expected to truncate and clamp to 0..100: 3 of 250 is 1.2 percent and gives 1, 2 of 250 is
    // 0.8 percent and gives 0, and a total of zero or below gives 0.
    EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent);
}

// The Huge cases use INT64_MAX, where done times 100 would not fit in an int64, and still expect
// 100 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressPercentTest,
    testing::Values(PercentCase{"RoundsDown", 2, 250, 0}, PercentCase{"OnePercent", 3, 250, 1},
                    PercentCase{"Whole", 250, 250, 100}, PercentCase{"UnknownTotal", 5, 0, 0},
                    PercentCase{"NegativeTotal", 5, -3, 0}, PercentCase{"BeyondTheEnd", 300, 250, 100},
                    PercentCase{"BeforeTheStart", -7, 250, 0},
                    PercentCase{"HugeWhole", INT64_MAX, INT64_MAX, 100},
                    PercentCase{"HugeNothing", 0, INT64_MAX, 0}),
    [](const testing::TestParamInfo<PercentCase>& info) { return info.param.name; });

} // namespace
} // namespace tessaly
