// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/storedmerge.h"
#include "support/casename.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using namespace std::chrono;
using namespace std::string_literals;

constexpr std::string_view kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

// A bar of June 2024 whose prices are all `price`.
Bar JuneBar(int day, double price) {
    return Bar{2024y / June / day, price, price, price, price, price, 1};
}

struct MergeCase {
    const char* name;
    // The stored file after its header line, its line breaks as they are.
    std::string stored;
    std::vector<Bar> bars;
    // The merged file after its header, lines joined by LF for reading.
    std::string merged;
    int kept;
    std::vector<std::string> setAside;
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Lines(std::string text) {
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n");
    return text;
}

class MergeWithStoredTest : public testing::TestWithParam<MergeCase> {
protected:
    ScopedClock clock_{std::make_shared<FixedClock>(2024y / June / 28)};
};

// Every stored record the answer has no bar for stays, whatever shape the file is in.
TEST_P(MergeWithStoredTest, KeepsEveryStoredDayTheAnswerDoesNotHave) {
    const MergeCase& c = GetParam();
    const MergedFile merged =
        MergeWithStored(std::string(kHeader) + c.stored, c.bars, {2005y / January / 1, 2024y / June / 28});
    ASSERT_TRUE(merged.text.starts_with(kHeader));
    EXPECT_EQ(Lines(merged.text.substr(kHeader.size())), c.merged);
    EXPECT_EQ(merged.written, static_cast<int>(c.bars.size()));
    EXPECT_EQ(merged.kept, c.kept);
    std::vector<std::string> setAside;
    for (const SetAsideLine& line : merged.setAside)
        setAside.push_back(line.text);
    EXPECT_EQ(setAside, c.setAside);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MergeWithStoredTest,
    testing::Values(
        MergeCase{"a blank line before the answer's first day",
                  "\r\n3-Jan-05,1,1,1,1,1,1\r\n\r\n4-Jan-05,1,1,1,1,1,1\r\n5-Jan-05,1,1,1,1,1,1"
                  "\r\n2-Jan-15,1,1,1,1,1,1\r\n20-Jun-24,1,1,1,1,1,1",
                  {Bar{2015y / January / 2, 4, 4, 4, 4, 2, 10}, Bar{2024y / June / 28, 9, 9, 9, 9, 4.5, 10}},
                  "\n3-Jan-05,1,1,1,1,1,1\n4-Jan-05,1,1,1,1,1,1\n5-Jan-05,1,1,1,1,1,1"
                  "\n2-Jan-15,2.00,2.00,2.00,2.00,10,2\n20-Jun-24,1,1,1,1,1,1"
                  "\n28-Jun-24,4.50,4.50,4.50,4.50,10,4.5",
                  4,
                  {}},
        MergeCase{"a repeated header",
                  "\r\n24-Jun-24,1,1,1,1,1,1\r\n" + std::string(kHeader) + "\r\n25-Jun-24,2,2,2,2,2,2",
                  {JuneBar(26, 6)},
                  "\n24-Jun-24,1,1,1,1,1,1\n25-Jun-24,2,2,2,2,2,2\n26-Jun-24,6,6,6,6,1,6",
                  2,
                  {}},
        MergeCase{"lone CR line ends",
                  "\r24-Jun-24,1,1,1,1,1,1\r25-Jun-24,2,2,2,2,2,2\r",
                  {JuneBar(25, 5)},
                  "\n24-Jun-24,1,1,1,1,1,1\n25-Jun-24,5,5,5,5,1,5",
                  1,
                  {}},
        MergeCase{
            "records out of order",
            "\n26-Jun-24,6,6,6,6,6,6\n24-Jun-24,1,1,1,1,1,1\n25-Jun-24,2,2,2,2,2,2",
            {JuneBar(25, 5), JuneBar(27, 7)},
            "\n24-Jun-24,1,1,1,1,1,1\n25-Jun-24,5,5,5,5,1,5\n26-Jun-24,6,6,6,6,6,6\n27-Jun-24,7,7,7,7,1,7",
            2,
            {}},
        // A line whose date does not read stays after the line it followed, which moves with it.
        MergeCase{"an undated line out of order",
                  "\r\n25-Jun-24,2,2,2,2,2,2\r\n\0\0\0,1\r\n24-Jun-24,1,1,1,1,1,1\r\nnotes"s,
                  {JuneBar(25, 5)},
                  "\n24-Jun-24,1,1,1,1,1,1\nnotes\n25-Jun-24,5,5,5,5,1,5\n\0\0\0,1"s,
                  1,
                  {}},
        MergeCase{"a damaged record by its date",
                  "\r\n24-Jun-24,1,1,1,1,1,1\r\n26-Jun-24,x,1\r\n27-Jun-24,1,1,1,1,1,1\r\n25-Jun-24,?",
                  {JuneBar(25, 5), JuneBar(28, 8)},
                  "\n24-Jun-24,1,1,1,1,1,1\n25-Jun-24,5,5,5,5,1,5\n26-Jun-24,x,1\n27-Jun-24,1,1,1,1,1,1"
                  "\n28-Jun-24,8,8,8,8,1,8",
                  2,
                  {"25-Jun-24,?"}},
        MergeCase{"no header", "", {JuneBar(24, 4)}, "\n24-Jun-24,4,4,4,4,1,4", 0, {}},
        // Lines a quick look might take for records: too few numbers, a letter, a sign alone, a
        // semicolon. Lines without an adjusted close, of a leap day and of numbers without a digit on
        // one side of the point are records.
        MergeCase{
            "lines that only look like records",
            "\r\n29-Feb-24,1,1,1,1,1,1\r\n20-Jun-24,1,1,1,1\r\n21-Jun-24,1,1,1,1,1,x"
            "\r\n22-Jun-24,1,1,1,1,1\r\n23-Jun-24,-,1,1,1,1,1\r\n24-Jun-24,1,1,1,1;1,1"
            "\r\n25-Jun-24,.5,5.,1,1,1,1",
            {Bar{2024y / February / 29, 2, 2, 2, 2, 2, 1}, JuneBar(20, 3), JuneBar(21, 4), JuneBar(22, 5),
             JuneBar(23, 6), JuneBar(24, 7)},
            "\n29-Feb-24,2,2,2,2,1,2\n20-Jun-24,3,3,3,3,1,3\n21-Jun-24,4,4,4,4,1,4\n22-Jun-24,5,5,5,5,1,5"
            "\n23-Jun-24,6,6,6,6,1,6\n24-Jun-24,7,7,7,7,1,7\n25-Jun-24,.5,5.,1,1,1,1",
            1,
            {"20-Jun-24,1,1,1,1", "21-Jun-24,1,1,1,1,1,x", "23-Jun-24,-,1,1,1,1,1",
             "24-Jun-24,1,1,1,1;1,1"}}),
    NameFrom<&MergeCase::name>());

// A file whose first line is a record keeps it, under the header it never had.
TEST(MergeWithStoredHeaderTest, FirstLineThatIsARecordStays) {
    const ScopedClock clock(std::make_shared<FixedClock>(2024y / June / 28));
    const MergedFile merged = MergeWithStored("24-Jun-24,1,1,1,1,1,1\n25-Jun-24,2,2,2,2,2,2\n",
                                              {JuneBar(25, 5)}, {2024y / June / 25, 2024y / June / 28});
    EXPECT_EQ(merged.text, std::string(kHeader) + "\r\n24-Jun-24,1,1,1,1,1,1\r\n25-Jun-24,5,5,5,5,1,5");
    // Only stored days of the range asked for count as kept.
    EXPECT_EQ(merged.kept, 0);
}

// A first line that is no record is the header, whatever it holds, and goes.
TEST(MergeWithStoredHeaderTest, FirstLineThatIsNoRecordGoes) {
    const ScopedClock clock(std::make_shared<FixedClock>(2024y / June / 28));
    const MergedFile merged = MergeWithStored("24-Jun-24,x\r\n25-Jun-24,2,2,2,2,2,2", {JuneBar(26, 6)},
                                              {2024y / June / 25, 2024y / June / 28});
    EXPECT_EQ(merged.text, std::string(kHeader) + "\r\n25-Jun-24,2,2,2,2,2,2\r\n26-Jun-24,6,6,6,6,1,6");
    EXPECT_TRUE(merged.setAside.empty());
}

// A merge into the result of an earlier one, as the engine merges file after file, keeps nothing of
// the earlier file.
TEST(MergeWithStoredIntoTest, KeepsNothingOfTheFileBefore) {
    const ScopedClock clock(std::make_shared<FixedClock>(2024y / June / 28));
    const DateRange asked{2024y / June / 1, 2024y / June / 28};
    MergedFile merged;
    MergeWithStored("\r\n26-Jun-24,6,6,6,6,6,6\r\n24-Jun-24,x\r\n25-Jun-24,1,1,1,1,1,1", {JuneBar(24, 4)},
                    asked, merged);
    ASSERT_EQ(merged.setAside.size(), 1U);
    const std::string stored = "\r\n20-Jun-24,2,2,2,2,2,2";
    const std::vector<Bar> bars = {JuneBar(21, 5)};
    MergeWithStored(stored, bars, asked, merged);
    const MergedFile fresh = MergeWithStored(stored, bars, asked);
    EXPECT_EQ(merged.text, fresh.text);
    EXPECT_EQ(merged.kept, 1);
    EXPECT_EQ(merged.written, 1);
    EXPECT_EQ(merged.changedDays, fresh.changedDays);
    EXPECT_TRUE(merged.setAside.empty());
}

} // namespace
} // namespace tessaly::test
