// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datafile.h"
#include "core/datafile/recordreader.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

TEST(RecordReaderTest, GivesTheReadableRecordsAndCountsTheRest) {
    test::ScopedClock clock{std::make_shared<test::FixedClock>(year{2026} / December / 11)};
    test::TempFolder folder;
    test::WriteFile(folder / "AAA.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                                        "3-Mar-05,1,2,3,4,5,6\r\n"
                                        "\r\n"
                                        "3-Mar-05,1,2,3,4\r\n"
                                        "4-Mar-05, 1 ,2,3,4,5\r\n"
                                        "31-Apr-05,1,2,3,4,5,6\n"
                                        "5-Mar-05,1,2,3,4,5,6,note");
    TextFile file(folder / "AAA.csv");
    RecordReader reader(file);
    std::vector<std::string> dates;
    RecordLine record;
    while (reader.Next(record)) {
        dates.emplace_back(record.fields[0]);
        EXPECT_EQ(record.fields[5], "5");
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"3-Mar-05", "4-Mar-05", "5-Mar-05"}));
    EXPECT_EQ(reader.UnreadableLines(), 2u);
    EXPECT_EQ(UnreadableLinesMessage(reader.UnreadableLines(), "AAA.csv"),
              "2 unreadable lines skipped in AAA.csv");
    EXPECT_EQ(UnreadableLinesMessage(0, "AAA.csv"), "");
}

// Lines longer than eight bytes go through the eight-bytes-at-a-time search, so commas at every
// place of a word are tried.
TEST(RecordReaderTest, SplitsEveryFieldUpToTheAdjustedClose) {
    using Fields = std::vector<std::string_view>;
    const std::vector<std::pair<std::string_view, Fields>> cases = {
        {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6", "7"}},
        {"1,2,3,4,5,6,7,8,9", {"1", "2", "3", "4", "5", "6", "7"}},
        {"longer field 1,2,3,4,555555555555,6,7777777777777777777,",
         {"longer field 1", "2", "3", "4", "555555555555", "6", "7777777777777777777"}},
        {",,,,,,,,,,,,,,,,,,", {"", "", "", "", "", "", ""}},
        {"a,b", {"a", "b"}},
        {"", {""}},
    };
    for (const auto& [line, expected] : cases) {
        const RecordLine record = SplitRecordLine(line);
        EXPECT_EQ(Fields(record.fields.begin(), record.fields.begin() + record.count), expected) << line;
    }
}

// The date's digits are taken from its characters, not from its number: every day of the hundred
// years two-digit years stand for, with one-digit days in both forms, gives the number's digits.
TEST(RecordReaderTest, StoredDatesGiveTheDigitsOfTheirNumbers) {
    constexpr year kCurrentYear{2026};
    constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int days = 0;
    for (sys_days day = sys_days{year{1927} / January / 1}; day <= sys_days{year{2026} / December / 31};
         day += std::chrono::days{1}, ++days) {
        const year_month_day date{day};
        const unsigned dayNumber = static_cast<unsigned>(date.day());
        const std::string tail = std::string("-") + kMonths[static_cast<unsigned>(date.month()) - 1] + "-" +
                                 std::to_string(static_cast<int>(date.year()) % 100 + 100).substr(1);
        std::vector<std::string> forms = {std::to_string(dayNumber) + tail};
        if (dayNumber < 10)
            forms.push_back("0" + forms.front());
        for (const std::string& text : forms) {
            ASSERT_TRUE(IsStoredDate(text)) << text;
            const std::array<char, 8> digits = StoredDateDigits(text, kCurrentYear);
            ASSERT_EQ(std::string(digits.begin(), digits.end()),
                      std::to_string(StoredDateToNumber(text, kCurrentYear)))
                << text;
            ASSERT_EQ(StoredDateNumber(text, kCurrentYear), StoredDateToNumber(text, kCurrentYear)) << text;
        }
    }
    EXPECT_EQ(days, 36525); // 100 years, 25 of them leap years
}

} // namespace
} // namespace tessaly
