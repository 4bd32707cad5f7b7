// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/retryafter.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

// 21 October 2015, 07:27:00 UTC.
const auto kNow = std::chrono::system_clock::from_time_t(1445412420);

struct RetryAfterCase {
    std::string value;
    std::optional<std::chrono::seconds> wait;
};

class RetryAfterTest : public ::testing::TestWithParam<RetryAfterCase> {};

TEST_P(RetryAfterTest, HeaderGivesTheWait) {
    EXPECT_EQ(ParseRetryAfter(GetParam().value, kNow), GetParam().wait) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, RetryAfterTest,
    ::testing::Values(RetryAfterCase{"2", std::chrono::seconds(2)},
                      RetryAfterCase{" 120 ", std::chrono::seconds(120)},
                      RetryAfterCase{"0", std::chrono::seconds(0)},
                      RetryAfterCase{"Wed, 21 Oct 2015 07:28:00 GMT", std::chrono::seconds(60)},
                      RetryAfterCase{"Wednesday, 21-Oct-15 07:29:30 GMT", std::chrono::seconds(150)},
                      RetryAfterCase{"Wed Oct 21 07:27:10 2015", std::chrono::seconds(10)},
                      RetryAfterCase{"Tue, 20 Oct 2015 07:28:00 GMT", std::chrono::seconds(0)},
                      RetryAfterCase{"-5", std::nullopt}, RetryAfterCase{"soon", std::nullopt},
                      RetryAfterCase{"", std::nullopt}));

} // namespace
} // namespace tessaly
