// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "core/datafile/periodicity.h"
#include "support/casename.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using namespace std::chrono;

struct PeriodCase {
    const char* name;
    // Any date within the period.
    year_month_day date;
    Periodicity periodicity;
    // Expected first day of the period that holds date.
    year_month_day start;
};

void PrintTo(const PeriodCase& c, std::ostream* out) {
    *out << c.name;
}

class PeriodStartTest : public testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodStartTest, DatesABarByItsPeriodsFirstDay) {
    // Compared as ISO text so that a failure prints readable dates.
    EXPECT_EQ(IsoText(PeriodStart(GetParam().date, GetParam().periodicity)), IsoText(GetParam().start));
}

// Weeks start on Monday, and a Sunday belongs to the week before it, even across month and year
// ends. A month starts on its first calendar day whether or not that day was a trading day.
INSTANTIATE_TEST_SUITE_P(
    Dates, PeriodStartTest,
    testing::Values(
        PeriodCase{"a day stays", 2018y / January / 5, Periodicity::Daily, 2018y / January / 5},
        PeriodCase{"a Friday's week", 2018y / January / 5, Periodicity::Weekly, 2018y / January / 1},
        PeriodCase{"a Monday's week", 2017y / December / 25, Periodicity::Weekly, 2017y / December / 25},
        PeriodCase{"a Sunday's week", 2018y / January / 7, Periodicity::Weekly, 2018y / January / 1},
        PeriodCase{"a week across the year", 2018y / January / 2, Periodicity::Weekly, 2018y / January / 1},
        PeriodCase{"a week across the month", 2024y / March / 1, Periodicity::Weekly, 2024y / February / 26},
        PeriodCase{"a month's last trading day", 2018y / January / 31, Periodicity::Monthly,
                   2018y / January / 1},
        PeriodCase{"a month's first day, a holiday", 2018y / January / 1, Periodicity::Monthly,
                   2018y / January / 1}),
    NameFrom<&PeriodCase::name>());

} // namespace
} // namespace tessaly::test
