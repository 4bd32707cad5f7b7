// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

// The one reading of a stored date, in a year whose last two digits (26) are the century's pivot.
TEST(StoredDateTest, ReadsTheOneFormAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<year_month_day> date;
    };
    const std::vector<Case> cases = {
        {"5-Jan-05", 2005y / January / 5d},
        {"05-Jan-05", 2005y / January / 5d},
        {"31-Dec-99", 1999y / December / 31d},
        {"1-Jan-00", 2000y / January / 1d},
        // Both sides of the pivot: up to the current year's 26 in this century, from 27 in the last.
        {"31-Dec-26", 2026y / December / 31d},
        {"1-Jan-27", 1927y / January / 1d},
        // 29 February only in a leap year of the century the pivot gives.
        {"29-Feb-24", 2024y / February / 29d},
        {"29-Feb-00", 2000y / February / 29d},
        {"29-Feb-28", 1928y / February / 29d},
        {"29-Feb-25", std::nullopt},
        {"29-Feb-27", std::nullopt},
        // Days the calendar does not have.
        {"0-Jan-05", std::nullopt},
        {"32-Jan-05", std::nullopt},
        {"31-Apr-05", std::nullopt},
        {"30-Feb-24", std::nullopt},
        // Any other shape.
        {"5-Xyz-05", std::nullopt},
        {"5-Jan-2005", std::nullopt},
        {"5-Jan-5", std::nullopt},
        {"123-Jan-05", std::nullopt},
        {"a-Jan-05", std::nullopt},
        {"5-Jan-0a", std::nullopt},
        {" 5-Jan-05", std::nullopt},
        {"5-Jan-05 ", std::nullopt},
        {"5 Jan 05", std::nullopt},
        {"5/Jan/05", std::nullopt},
        {"2005-01-05", std::nullopt},
        {"0", std::nullopt},
        {"Date", std::nullopt},
        {"", std::nullopt},
    };
    test::ScopedClock clock{std::make_shared<test::FixedClock>(2026y / June / 1d)};
    for (const Case& c : cases) {
        EXPECT_EQ(StoredDate(c.text), c.date) << c.text;
        EXPECT_EQ(StoredDate(c.text, 2026y), c.date) << c.text;
        EXPECT_EQ(IsStoredDate(c.text), c.date.has_value()) << c.text;
        if (c.date) {
            EXPECT_EQ(StoredDateNumber(c.text, 2026y).Value(), ToDateNumber(*c.date).Value()) << c.text;
        }
    }
}

// Month names count only as the files write them: every other case of the same letters is no month.
TEST(StoredDateTest, MonthNamesCountOnlyInTheirOwnCase) {
    const auto withCase = [](std::string_view name, auto change) {
        std::string changed(name);
        for (char& c : changed)
            c = static_cast<char>(change(static_cast<unsigned char>(c)));
        return changed;
    };
    for (unsigned month = 1; month <= 12; ++month) {
        const std::string_view name = MonthName(month);
        EXPECT_EQ(MonthOfName(name), static_cast<int>(month)) << name;
        EXPECT_EQ(StoredDate("5-" + std::string(name) + "-05", 2026y), year(2005) / month / 5) << name;
        for (const std::string& other : {withCase(name, ::tolower), withCase(name, ::toupper),
                                         std::string(1, name[0]) + withCase(name.substr(1), ::toupper)}) {
            EXPECT_EQ(MonthOfName(other), 0) << other;
            EXPECT_EQ(StoredDate("5-" + other + "-05", 2026y), std::nullopt) << other;
        }
    }
    EXPECT_EQ(MonthOfName("Janu"), 0);
    EXPECT_EQ(MonthOfName(""), 0);
}

TEST(StoredDateTest, TheCenturyFollowsTheCurrentYear) {
    for (const auto& [current, text, expected] :
         {std::tuple{2019y, "1-Jan-19", 2019y}, std::tuple{2019y, "1-Jan-20", 1920y},
          std::tuple{2000y, "1-Jan-00", 2000y}, std::tuple{2000y, "1-Jan-01", 1901y},
          std::tuple{1999y, "1-Jan-99", 2099y}}) {
        EXPECT_EQ(YearOfTwoDigits(static_cast<int>(expected) % 100, current), static_cast<int>(expected))
            << text;
        EXPECT_EQ(StoredDate(text, current), expected / January / 1d) << text;
        EXPECT_EQ(ReadStoredDate(text, current), expected / January / 1d) << text;
    }
}

TEST(IsoDateTest, ReadsCalendarDaysOnly) {
    EXPECT_EQ(IsoDate("2005-01-05"), 2005y / January / 5d);
    EXPECT_EQ(IsoDate("2024-02-29"), 2024y / February / 29d);
    for (const char* other : {"2005-02-29", "2005-13-05", "2005-00-05", "2005-01-32", "2005-1-05", "05-01-05",
                              "2005/01/05", "+005-01-05", "2005-01-05 ", "5-Jan-05", ""})
        EXPECT_EQ(IsoDate(other), std::nullopt) << other;
}

struct StoredDateCase {
    const char* text;
    std::int32_t number;
};

void PrintTo(const StoredDateCase& c, std::ostream* out) {
    *out << c.text;
}

class StoredDateToNumberTest : public testing::TestWithParam<StoredDateCase> {
protected:
    test::ScopedClock clock{std::make_shared<test::FixedClock>(2026y / December / 11d)};
};

TEST_P(StoredDateToNumberTest, ReadsTheDate) {
    EXPECT_EQ(StoredDateToNumber(GetParam().text).Value(), GetParam().number) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Dates, StoredDateToNumberTest,
    testing::Values(StoredDateCase{"5-Jan-05", 20050105}, StoredDateCase{"28-Feb-99", 19990228},
                    StoredDateCase{"5-Dec-05", 20051205}, StoredDateCase{"5-Xyz-05", 20051205},
                    StoredDateCase{"1-Jan-20", 20200101}, StoredDateCase{"31-Dec-26", 20261231},
                    StoredDateCase{"30-Dec-27", 19271230}, StoredDateCase{"1-Jan-00", 20000101},
                    StoredDateCase{"31-Dec-99", 19991231}, StoredDateCase{"10-Dec-26", 20261210},
                    StoredDateCase{"0", 0}, StoredDateCase{"Date", 0}, StoredDateCase{"", 0},
                    // Odd forms read by the same rule: the year is the text's last two characters,
                    // the day all before the first hyphen, and the digits run to the first non-digit.
                    StoredDateCase{"05-Jan-05", 20050105}, StoredDateCase{"12-Jan-2005", 20050112},
                    StoredDateCase{"-Jan-05", 200501}, StoredDateCase{"123-Jan-05", 200501123},
                    StoredDateCase{"5-Jan-0x", 190}, StoredDateCase{"x-Jan-05", 2005010},
                    StoredDateCase{"5-", 195}, StoredDateCase{"5-Jan", 19}));

TEST(StoredDateToNumberTest, CenturyFollowsTheClock) {
    test::ScopedClock clock{std::make_shared<test::FixedClock>(2019y / June / 1d)};
    EXPECT_EQ(StoredDateToNumber("1-Jan-20").Value(), 19200101);
    EXPECT_EQ(StoredDateToNumber("1-Jan-19").Value(), 20190101);
}

TEST(StoredDateTest, DamagedDatesKeepTheirOrderButAreNoCalendarDates) {
    test::ScopedClock clock{std::make_shared<test::FixedClock>(2026y / December / 11d)};
    EXPECT_EQ(ReadStoredDate("5-Jan-05"), 2005y / January / 5d);
    EXPECT_EQ(StoredDate("5-Jan-05"), 2005y / January / 5d);
    const auto damaged = ReadStoredDate("32-Jan-05");
    ASSERT_TRUE(damaged.has_value());
    EXPECT_FALSE(damaged->ok());
    EXPECT_LT(ReadStoredDate("31-Jan-05"), damaged);
    EXPECT_LT(damaged, ReadStoredDate("1-Feb-05"));
    EXPECT_FALSE(StoredDate("32-Jan-05").has_value());
    for (const char* none : {"0", "Date", ""}) {
        EXPECT_FALSE(ReadStoredDate(none).has_value()) << none;
        EXPECT_FALSE(StoredDate(none).has_value()) << none;
    }
}

TEST(IsoDateTest, ConvertsAndRecognises) {
    EXPECT_EQ(IsoDateToStored("2005-01-05"), "5-Jan-05");
    EXPECT_EQ(IsoDateToStored("2007-11-23"), "23-Nov-07");
    EXPECT_EQ(IsoDateToStored("2026-12-10"), "10-Dec-26");
    EXPECT_EQ(IsoDateToStored("2005-13-05"), "5-13-05");
    EXPECT_TRUE(IsIsoDate("2005-01-05"));
    EXPECT_FALSE(IsIsoDate("5-Jan-05"));
    EXPECT_FALSE(IsIsoDate("20050105"));
}

// The short way of reading an ISO date must give what writing it in the stored form and reading
// that back gives, whatever the text: plain dates of both centuries, damaged days and months, and
// texts that are no ISO date at all.
TEST(IsoDateTest, ReadsAsTheStoredFormDoes) {
    const std::vector<std::string> texts = {
        "2005-01-05", "1987-12-31", "2026-12-11",  "2027-01-01", "1926-06-15", "2099-02-28",
        "2000-02-29", "2005-02-30", "2005-01-00",  "2005-01-32", "2005-00-05", "2005-13-05",
        "2005-1-5",   "2005-01-5",  "2005-01-055", "20a5-01-05", "2005-0a-05", "2005-01-0b",
        "2005-01",    "2005",       "2005/01/05",  "-",          "",           "2005-01-05 "};
    for (const int current : {1999, 2026, 2100}) {
        for (const std::string& text : texts) {
            EXPECT_EQ(ReadIsoDateAsStored(text, year(current)),
                      ReadStoredDate(IsoDateToStored(text), year(current)))
                << text << " in " << current;
        }
    }
    // Every day of a span around the century's turn.
    for (sys_days day = sys_days(1990y / 1 / 1); day < sys_days(2040y / 1 / 1); day += days(1)) {
        const std::string text = IsoText(year_month_day(day));
        ASSERT_EQ(ReadIsoDateAsStored(text, 2026y), ReadStoredDate(IsoDateToStored(text), 2026y)) << text;
    }
}

TEST(StoredTextTest, WritesDayMonthNameAndTwoDigitYear) {
    EXPECT_EQ(StoredText(2005y / 1 / 5), "5-Jan-05");
    EXPECT_EQ(StoredText(2007y / 11 / 23), "23-Nov-07");
    EXPECT_EQ(StoredText(1999y / 12 / 31), "31-Dec-99");
    EXPECT_EQ(StoredText(2000y / 2 / 1), "1-Feb-00");
    EXPECT_EQ(StoredText(1910y / 10 / 10), "10-Oct-10");
    EXPECT_EQ(StoredText(year(-5) / 3 / 9), "9-Mar--5");
    EXPECT_EQ(StoredText(2005y / 2 / 30), "");
}

// The date's digits are taken from its characters, not from its number: every day of the hundred
// years two-digit years stand for, with one-digit days in both forms, gives the number's digits.
TEST(StoredDateTest, StoredDatesGiveTheDigitsOfTheirNumbers) {
    constexpr year kCurrentYear{2026};
    int days = 0;
    for (sys_days day = sys_days{year{1927} / January / 1}; day <= sys_days{year{2026} / December / 31};
         day += std::chrono::days{1}, ++days) {
        const year_month_day date{day};
        const unsigned dayNumber = static_cast<unsigned>(date.day());
        const std::string tail = "-" + std::string(MonthName(static_cast<unsigned>(date.month()))) + "-" +
                                 std::to_string(static_cast<int>(date.year()) % 100 + 100).substr(1);
        std::vector<std::string> forms = {std::to_string(dayNumber) + tail};
        if (dayNumber < 10)
            forms.push_back("0" + forms.front());
        for (const std::string& text : forms) {
            ASSERT_TRUE(IsStoredDate(text)) << text;
            const std::array<char, 8> digits = StoredDateDigits(text, kCurrentYear);
            ASSERT_EQ(std::string(digits.begin(), digits.end()),
                      std::to_string(StoredDateToNumber(text, kCurrentYear).Value()))
                << text;
            ASSERT_EQ(StoredDateNumber(text, kCurrentYear).Value(),
                      StoredDateToNumber(text, kCurrentYear).Value())
                << text;
        }
    }
    EXPECT_EQ(days, 36525); // 100 years, 25 of them leap years
}

} // namespace
} // namespace tessaly
