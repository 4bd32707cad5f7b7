// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/retryafter.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

// 21 October 2015, 07:27:00 UTC.
const auto kNow = std::chrono::system_clock::from_time_t(1445412420);

// One Retry-After value and the wait it should give; nullopt where the value must be refused.
struct RetryAfterCase {
    const char* name;
    std::string value;
    std::optional<std::chrono::seconds> wait;
};

void PrintTo(const RetryAfterCase& c, std::ostream* out) {
    *out << c.name;
}

class RetryAfterTest : public ::testing::TestWithParam<RetryAfterCase> {};

// Every value is parsed against the fixed kNow, so a date turns into the seconds from kNow until
// that date.
TEST_P(RetryAfterTest, HeaderGivesTheWait) {
    EXPECT_EQ(ParseRetryAfter(GetParam().value, kNow), GetParam().wait) << GetParam().value;
}

// Against kNow (07:27:00): the HTTP date 07:28:00 gives 60 s, the RFC 850 date 07:29:30 gives 150
// s, and the asctime date 07:27:10 gives 10 s. A date already passed gives 0, not a negative wait.
// Blanks around a number are allowed, but a sign, a word or an empty value is refused.
INSTANTIATE_TEST_SUITE_P(
    Values, RetryAfterTest,
    ::testing::Values(RetryAfterCase{"Seconds", "2", std::chrono::seconds(2)},
                      RetryAfterCase{"SecondsInBlanks", " 120 ", std::chrono::seconds(120)},
                      RetryAfterCase{"Zero", "0", std::chrono::seconds(0)},
                      RetryAfterCase{"HttpDate", "Wed, 21 Oct 2015 07:28:00 GMT", std::chrono::seconds(60)},
                      RetryAfterCase{"Rfc850Date", "Wednesday, 21-Oct-15 07:29:30 GMT",
                                     std::chrono::seconds(150)},
                      RetryAfterCase{"AsctimeDate", "Wed Oct 21 07:27:10 2015", std::chrono::seconds(10)},
                      RetryAfterCase{"DatePassed", "Tue, 20 Oct 2015 07:28:00 GMT", std::chrono::seconds(0)},
                      RetryAfterCase{"Negative", "-5", std::nullopt},
                      RetryAfterCase{"Word", "soon", std::nullopt},
                      RetryAfterCase{"Empty", "", std::nullopt}),
    test::NameFrom<&RetryAfterCase::name>());

} // namespace
} // namespace tessaly
