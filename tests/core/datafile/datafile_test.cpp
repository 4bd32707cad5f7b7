// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/securityrow.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

// The readers' results for one file content.
struct ReaderCase {
    // Doubles as the gtest parameter name, so each must be unique and made only of letters, digits
    // and underscores; PrintTo prints only this field.
    const char* name;
    // The whole file, written as S.csv before each test; most cases build it with Records.
    std::string content;
    // Expected first date from both GetFirstDate and the row; it is empty in the HeaderOnly and
    // LineWithoutComma cases.
    std::string firstDate;
    // Expected last date; in HeaderOnly it is "Date", the header's first field.
    std::string lastDate;
    // Compared through PeriodicityText, which shows a missing periodicity as "-".
    std::string periodicity;
    // Lines after the header; the header is not counted, but the garbage line in LineWithoutComma
    // counts as one record even though it gives no dates.
    std::int64_t records;
    // Five characters for the last five records, oldest first: '+' when Close is above Open, '-'
    // when it is below, '=' when they are equal, with '=' padding for files that have fewer
    // records. DailyFirstPair has opens 1, 2, 1 and closes 1, 1, 2, which gives "=-+==".
    std::string trend;
};

// gtest calls this to show the parameter in test output, and printing only the name keeps long
// file contents out of failure messages.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

// Puts lineBreak before each line, so the content never ends in a break. Records({}) is the header
// alone, and Records({"a", "b"}, "\n") is the header followed by "\na\nb".
std::string Records(std::initializer_list<const char*> lines, const char* lineBreak = "\r\n") {
    std::string content = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    for (const char* line : lines)
        content += std::string(lineBreak) + line;
    return content;
}

// Each parameterised test gets its own temporary folder, so no case sees another case's S.csv.
class ReaderTest : public testing::TestWithParam<ReaderCase> {
protected:
    test::TempFolder folder;
};

TEST_P(ReaderTest, ReadsTheFileAsTheFormatSays) {
    const ReaderCase& c = GetParam();
    // Write returns the path it wrote, and TextFile opens that path.
    TextFile file(folder.Write("S.csv", c.content));
    // Stops the case before the readers run on a file that did not open; even the Empty case's
    // zero-byte file must open.
    ASSERT_TRUE(file.IsOpen());
    // Every operation rewinds, so the order of the calls does not matter.
    EXPECT_EQ(GetLastDate(file), c.lastDate);
    EXPECT_EQ(GetFirstDate(file), c.firstDate);
    EXPECT_EQ(GetTrend(file), c.trend);
    EXPECT_EQ(PeriodicityText(GetPeriodicity(file)), c.periodicity);
    EXPECT_EQ(GetRecordCount(file), c.records);
    // Asked again after all the other readers, so a first date that depended on where the file was
    // left would show up here.
    EXPECT_EQ(GetFirstDate(file), c.firstDate);
}

TEST_P(ReaderTest, ReadsTheSameRowFromTheFileEnds) {
    const ReaderCase& c = GetParam();
    // ReadSecurityRow works from the path alone, and it is held to the same expected values as the
    // TextFile readers.
    const auto row = ReadSecurityRow(folder.Write("S.csv", c.content), true);
    // The row is dereferenced below, so a missing row must end the test here.
    ASSERT_TRUE(row);
    EXPECT_EQ(row->firstDate.text, c.firstDate);
    EXPECT_EQ(row->lastDate.text, c.lastDate);
    // The parsed day must equal what ReadStoredDate makes of the same text, whether or not that
    // text is a date, as in HeaderOnly.
    EXPECT_EQ(row->firstDate.day, ReadStoredDate(c.firstDate));
    EXPECT_EQ(row->lastDate.day, ReadStoredDate(c.lastDate));
    EXPECT_EQ(row->trend, c.trend);
    EXPECT_EQ(PeriodicityText(row->periodicity), c.periodicity);
    EXPECT_EQ(row->records, c.records);
}

// In MissingCloseReadsZero the only record has Open 1.5 and no Close, which reads as zero and
// gives '-'. In LastFiveOfSeven only 5-Jan to 11-Jan count, and open to close runs 1→2, 2→1, 1→1,
// 1→2, 2→1, which gives "+-=+-". ShorterOfTwoGapsCounts has gaps of 1 and 28 days and reads Daily.
// WeekendAtMonthEnd's Friday-to-Monday gap of 3 days still reads Daily.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderTest,
    testing::Values(
        ReaderCase{"Empty", "", "0", "0", "-", 0, "====="},
        ReaderCase{"HeaderOnly", Records({}), "", "Date", "-", 0, "====="},
        ReaderCase{"HeaderWithLineBreak", Records({}) + "\r\n", "", "Date", "-", 0, "====="},
        ReaderCase{"OneRecord", Records({"5-Jan-05,1,2,0.5,1.5,100,1.5"}), "5-Jan-05", "5-Jan-05", "Weekly",
                   1, "+===="},
        ReaderCase{"DailyFirstPair",
                   Records({"3-Jan-05,1,1,1,1,0,1", "4-Jan-05,2,2,2,1,0,1", "5-Jan-05,1,1,1,2,0,2"}),
                   "3-Jan-05", "5-Jan-05", "Daily", 3, "=-+=="},
        ReaderCase{"DailySecondPair", Records({"7-Jan-05,1,1,1,1", "10-Jan-05,1,1,1,1", "11-Jan-05,1,1,1,1"}),
                   "7-Jan-05", "11-Jan-05", "Daily", 3, "====="},
        ReaderCase{"Weekly", Records({"3-Jan-05,1,1,1,1", "10-Jan-05,1,1,1,1", "17-Jan-05,1,1,1,1"}),
                   "3-Jan-05", "17-Jan-05", "Weekly", 3, "====="},
        ReaderCase{"Monthly", Records({"1-Feb-05,1,1,1,1", "1-Mar-05,1,1,1,1", "1-Apr-05,1,1,1,1"}),
                   "1-Feb-05", "1-Apr-05", "Monthly", 3, "====="},
        ReaderCase{"ShorterOfTwoGapsCounts", Records({"31-Jan-05,1", "1-Feb-05,1", "1-Mar-05,1"}),
                   "31-Jan-05", "1-Mar-05", "Daily", 3, "---=="},
        ReaderCase{"WeekendAtMonthEnd", Records({"28-Jan-05,1", "31-Jan-05,1", "1-Feb-05,1"}), "28-Jan-05",
                   "1-Feb-05", "Daily", 3, "---=="},
        ReaderCase{"LoneLineFeeds", Records({"3-Jan-05,1,1,1,2", "4-Jan-05,2,2,2,1"}, "\n"), "3-Jan-05",
                   "4-Jan-05", "Daily", 2, "+-==="},
        ReaderCase{"TrailingLineBreak", Records({"3-Jan-05,1,1,1,2", "4-Jan-05,2,2,2,1"}) + "\r\n",
                   "3-Jan-05", "4-Jan-05", "Daily", 2, "+-==="},
        ReaderCase{"LastFiveOfSeven",
                   Records({"3-Jan-05,1,,,9", "4-Jan-05,9,,,1", "5-Jan-05,1,,,2", "6-Jan-05,2,,,1",
                            "7-Jan-05,1,,,1", "10-Jan-05,1,,,2", "11-Jan-05,2,,,1"}),
                   "3-Jan-05", "11-Jan-05", "Daily", 7, "+-=+-"},
        ReaderCase{"ExactlyFiveRecords",
                   Records({"3-Jan-05,1,,,2", "4-Jan-05,2,,,1", "5-Jan-05,1,,,1", "6-Jan-05,1,,,2",
                            "7-Jan-05,2,,,1"}),
                   "3-Jan-05", "7-Jan-05", "Daily", 5, "+-=+-"},
        ReaderCase{"MissingCloseReadsZero", Records({"3-Jan-05,1.5"}), "3-Jan-05", "3-Jan-05", "Weekly", 1,
                   "-===="},
        ReaderCase{"LineWithoutComma", Records({"garbage"}), "", "", "-", 1, "====="}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(ReaderTest, LargeFileIsReadFromItsTail) {
    // Far larger than the tail's first read, so the tail must be found by seeking, and still exactly.
    test::TempFolder folder;
    std::string content = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    // Days cycle through 1 to 28 March, so the first record is 1-Mar-05. Against an open of 10.00,
    // closes are 9.50 for even i and 10.50 for odd i.
    for (int i = 0; i < 5000; ++i)
        content += "\r\n" + std::to_string(i % 28 + 1) + "-Mar-05,10.00,11.00,9.00," +
                   (i % 2 ? "10.50" : "9.50") + ",123456,10.00";
    // The final record has equal Open and Close; it alone gives the last date and the trend's last
    // '='.
    content += "\r\n28-Mar-05,1,1,1,1,1,1";
    TextFile file(folder.Write("BIG.csv", content));
    EXPECT_EQ(GetLastDate(file), "28-Mar-05");
    // i = 4996 to 4999 give '-', '+', '-', '+', and the final record gives '='.
    EXPECT_EQ(GetTrend(file), "-+-+=");
    // The 5000 loop records plus the final one; the header is not counted.
    EXPECT_EQ(GetRecordCount(file), 5001);
    // Read after the tail readers, and it must still find the first record after the header.
    EXPECT_EQ(GetFirstDate(file), "1-Mar-05");
}

TEST(ReaderTest, RowOfALargeFileMatchesTheLineReaders) {
    // Lines longer than the first reads of both ends, so each end must grow.
    test::TempFolder folder;
    // The padding sits after the last field of each line, so dates and closes read the same as in
    // the short files.
    const std::string padding(700, ' ');
    std::string content = "Date,Open,High,Low,Close,Volume,Adj. Close*" + padding;
    // Here a close of 9.50 comes when i is divisible by 3, and 10.50 otherwise.
    for (int i = 0; i < 3000; ++i)
        content += "\r\n" + std::to_string(i % 28 + 1) + "-Mar-05,10.00,11.00,9.00," +
                   (i % 3 ? "10.50" : "9.50") + ",123456,10.00" + padding;
    const auto path = folder.Write("WIDE.csv", content);
    TextFile file(path);
    // Checked against the line readers rather than fixed values, so both ways of reading must
    // agree however long the lines are.
    const auto row = ReadSecurityRow(path, true);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->firstDate.text, GetFirstDate(file));
    EXPECT_EQ(row->lastDate.text, GetLastDate(file));
    EXPECT_EQ(row->trend, GetTrend(file));
    EXPECT_EQ(row->periodicity, GetPeriodicity(file));
    // Exactly the 3000 loop lines; the padded header is not a record.
    EXPECT_EQ(row->records, 3000);
}

// The periodicity is told from the gaps between the last records, whatever the first ones say.
struct PeriodicityCase {
    const char* name;
    // Each date becomes a record with the same prices, ",1,1,1,1,100,1", so only the gaps between
    // dates differ.
    std::vector<const char*> dates;
    // Expected PeriodicityText, which is "-" when no periodicity can be told.
    std::string periodicity;
};

void PrintTo(const PeriodicityCase& c, std::ostream* out) {
    *out << c.name;
}

class PeriodicityOfRecordsTest : public testing::TestWithParam<PeriodicityCase> {
protected:
    test::TempFolder folder;
};

TEST_P(PeriodicityOfRecordsTest, TellsItFromTheMedianGap) {
    const PeriodicityCase& c = GetParam();
    // Built from the library's header constant rather than the literal that Records uses.
    std::string content(kSecurityFileHeader);
    for (const char* date : c.dates)
        content += std::string("\r\n") + date + ",1,1,1,1,100,1";
    const auto path = folder.Write("P.csv", content);
    TextFile file(path);
    EXPECT_EQ(PeriodicityText(GetPeriodicity(file)), c.periodicity);
    // Called with the path alone here, unlike in ReaderTest, and it must agree with the line
    // reader.
    const auto row = ReadSecurityRow(path);
    ASSERT_TRUE(row);
    EXPECT_EQ(PeriodicityText(row->periodicity), c.periodicity);
}

// WeeklyWithHolidayThursdays has gaps of 7, 6, 8 and 7 days, a median of 7, so it reads Weekly.
// DailyOverTwoWeekends has gaps of 3, 1, 3 and 3, so a 3-day median still reads Daily. In Monthly
// the gaps of 31, 30, 33, 29 and 28 days have a median of 30. DamagedDatesAreLeftOut reads only 3,
// 4 and 5 January, and NoReadableDate has no date at all, which gives "-".
INSTANTIATE_TEST_SUITE_P(
    Files, PeriodicityOfRecordsTest,
    testing::Values(
        PeriodicityCase{"DailyWithHolidayWeekAtEnd",
                        {"13-Dec-04", "14-Dec-04", "15-Dec-04", "16-Dec-04", "17-Dec-04", "20-Dec-04",
                         "21-Dec-04", "22-Dec-04", "23-Dec-04", "3-Jan-05", "4-Jan-05"},
                        "Daily"},
        PeriodicityCase{"DailyAfterSparseFirstRecords",
                        {"3-Jan-05", "10-Jan-05", "17-Jan-05", "24-Jan-05", "25-Jan-05", "26-Jan-05",
                         "27-Jan-05", "28-Jan-05", "31-Jan-05", "1-Feb-05", "2-Feb-05", "3-Feb-05",
                         "4-Feb-05", "7-Feb-05"},
                        "Daily"},
        PeriodicityCase{"DailyOverTwoWeekends",
                        {"7-Jan-05", "10-Jan-05", "11-Jan-05", "14-Jan-05", "17-Jan-05"},
                        "Daily"},
        PeriodicityCase{"WeeklyWithMissingWeek",
                        {"3-Jan-05", "10-Jan-05", "17-Jan-05", "31-Jan-05", "7-Feb-05", "14-Feb-05"},
                        "Weekly"},
        PeriodicityCase{"WeeklyWithHolidayThursdays",
                        {"7-Jan-05", "14-Jan-05", "20-Jan-05", "28-Jan-05", "4-Feb-05"},
                        "Weekly"},
        PeriodicityCase{
            "Monthly", {"1-Oct-04", "1-Nov-04", "1-Dec-04", "3-Jan-05", "1-Feb-05", "1-Mar-05"}, "Monthly"},
        PeriodicityCase{"MonthlyAfterDailyFirstRecords",
                        {"3-Jan-05", "4-Jan-05", "1-Feb-05", "1-Mar-05", "1-Apr-05", "2-May-05"},
                        "Monthly"},
        PeriodicityCase{"TwoDailyRecordsOverAWeekend", {"7-Jan-05", "10-Jan-05"}, "Daily"},
        PeriodicityCase{"TwoWeeklyRecords", {"3-Jan-05", "10-Jan-05"}, "Weekly"},
        PeriodicityCase{"TwoMonthlyRecords", {"3-Jan-05", "1-Feb-05"}, "Monthly"},
        PeriodicityCase{"DailyPairAfterALongHole", {"11-Dec-03", "9-Dec-05", "10-Dec-05"}, "Daily"},
        PeriodicityCase{"MonthlyWithOneExtraRecord",
                        {"1-Oct-04", "1-Nov-04", "2-Nov-04", "1-Dec-04", "3-Jan-05"},
                        "Monthly"},
        PeriodicityCase{"OneRecordCountsAsWeekly", {"5-Jan-05"}, "Weekly"},
        PeriodicityCase{
            "DamagedDatesAreLeftOut", {"3-Jan-05", "32-Jan-05", "4-Jan-05", "x", "5-Jan-05"}, "Daily"},
        PeriodicityCase{"NoReadableDate", {"x", "32-Jan-05"}, "-"}),
    [](const testing::TestParamInfo<PeriodicityCase>& info) { return std::string(info.param.name); });

struct WriterCase {
    const char* name;
    // Content written to S.csv before the writer is called.
    std::string before;
    // Text handed to the writer, with each record led by "\r\n".
    std::string block;
    // Exact content the file must hold afterwards.
    std::string after;
};

void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplaceLastRecordTest : public testing::TestWithParam<WriterCase> {};

TEST_P(ReplaceLastRecordTest, ReplacesEverythingFromTheLastRecordOn) {
    const WriterCase& c = GetParam();
    test::TempFolder folder;
    TextFile file(folder.Write("S.csv", c.before));
    ASSERT_TRUE(ReplaceLastRecord(file, c.block));
    EXPECT_EQ(folder.Read("S.csv"), c.after);
    // The last date read back through the same TextFile must be the first field of after's final
    // line. rfind gives npos when there is no '\n', and npos + 1 wraps to zero, so the whole text
    // would be taken then. For ShorterRecordLeavesNoTrace the field is "5-Jan-05".
    EXPECT_EQ(GetLastDate(file), std::string(FirstField(c.after.substr(c.after.rfind('\n') + 1))));
}

// The old last record is cut even when the new records are shorter. A header with or without a
// trailing break gets exactly one break before the block. A trailing "\r\n" in the file or the
// block is not kept. The block's "\r\n" becomes "\n" in a file that uses lone line feeds. An empty
// file first gets the full header line.
INSTANTIATE_TEST_SUITE_P(
    Files, ReplaceLastRecordTest,
    testing::Values(WriterCase{"ShorterRecordLeavesNoTrace",
                               "H\r\n3-Jan-05,1\r\n4-Jan-05,1.23456789,2,3,4,5,6",
                               "\r\n4-Jan-05,2\r\n5-Jan-05,3", "H\r\n3-Jan-05,1\r\n4-Jan-05,2\r\n5-Jan-05,3"},
                    WriterCase{"OneRecord", "H\r\n3-Jan-05,1", "\r\n3-Jan-05,2", "H\r\n3-Jan-05,2"},
                    WriterCase{"HeaderOnly", "H", "\r\n3-Jan-05,2", "H\r\n3-Jan-05,2"},
                    WriterCase{"HeaderWithLineBreak", "H\r\n", "\r\n3-Jan-05,2", "H\r\n3-Jan-05,2"},
                    WriterCase{"TrailingLineBreak", "H\r\n3-Jan-05,1\r\n4-Jan-05,1\r\n", "\r\n4-Jan-05,2\r\n",
                               "H\r\n3-Jan-05,1\r\n4-Jan-05,2"},
                    WriterCase{"LoneLineFeeds", "H\n3-Jan-05,1\n4-Jan-05,1", "\r\n4-Jan-05,2",
                               "H\n3-Jan-05,1\n4-Jan-05,2"},
                    WriterCase{"EmptyFileGetsAHeader", "", "\r\n3-Jan-05,2",
                               "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-05,2"}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

class AppendRecordsTest : public testing::TestWithParam<WriterCase> {};

TEST_P(AppendRecordsTest, AddsTheBlockAtTheEnd) {
    const WriterCase& c = GetParam();
    test::TempFolder folder;
    TextFile file(folder.Write("S.csv", c.before));
    ASSERT_TRUE(AppendRecords(file, c.block));
    EXPECT_EQ(folder.Read("S.csv"), c.after);
}

// The block's trailing break is dropped, an empty block leaves the file untouched, a file that
// already ends in a break gets no blank line, and line breaks follow the file's own style.
INSTANTIATE_TEST_SUITE_P(
    Files, AppendRecordsTest,
    testing::Values(WriterCase{"TwoRecords", "H\r\n3-Jan-05,1", "\r\n4-Jan-05,2\r\n5-Jan-05,3\r\n",
                               "H\r\n3-Jan-05,1\r\n4-Jan-05,2\r\n5-Jan-05,3"},
                    WriterCase{"EmptyBlockChangesNothing", "H\r\n3-Jan-05,1", "", "H\r\n3-Jan-05,1"},
                    WriterCase{"FileEndingWithLineBreakGetsNoEmptyRecord", "H\r\n3-Jan-05,1\r\n",
                               "\r\n4-Jan-05,2", "H\r\n3-Jan-05,1\r\n4-Jan-05,2"},
                    WriterCase{"FileEndingWithLoneLineFeed", "H\n3-Jan-05,1\n", "\r\n4-Jan-05,2",
                               "H\n3-Jan-05,1\n4-Jan-05,2"}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

TEST(CreateWithHeaderTest, WritesTheHeaderAndTheBlock) {
    test::TempFolder folder;
    // The path does not exist yet, so the TextFile starts closed, as checked next.
    TextFile file(folder / "NEW.csv");
    EXPECT_FALSE(file.IsOpen());
    // The block's trailing "\r\n" does not reach the file, as the expected content shows.
    ASSERT_TRUE(CreateWithHeader(file, "\r\n3-Jan-05,1,2,3,4,5,6\r\n"));
    EXPECT_EQ(folder.Read("NEW.csv"), "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-05,1,2,3,4,5,6");
    // The same TextFile object can be used after the create, and it counts the one record.
    EXPECT_EQ(GetRecordCount(file), 1);

    TextFile empty(folder / "EMPTY.csv");
    // An empty block gives the header alone, with no line break after it.
    ASSERT_TRUE(CreateWithHeader(empty, ""));
    EXPECT_EQ(folder.Read("EMPTY.csv"), "Date,Open,High,Low,Close,Volume,Adj. Close*");
}

TEST(WriterTest, FailedWriteLeavesTheFileAsItWas) {
    // The folder disappears between opening and writing: no temporary file can be made there.
    test::TempFolder folder;
    std::filesystem::create_directory(folder / "sub");
    const auto path = folder.Write("sub/S.csv", "H\r\n3-Jan-05,1");
    TextFile file(path);
    // Moves the folder after TextFile has opened S.csv, so the path it holds no longer leads to a
    // folder.
    std::filesystem::rename(folder / "sub", folder / "away");
    // Both writers must report failure here.
    EXPECT_FALSE(AppendRecords(file, "\r\n4-Jan-05,2"));
    EXPECT_FALSE(ReplaceLastRecord(file, "\r\n4-Jan-05,2"));
    // Moved back so that the content and the folder's entries can be checked.
    std::filesystem::rename(folder / "away", folder / "sub");
    EXPECT_EQ(folder.Read("sub/S.csv"), "H\r\n3-Jan-05,1");
    // Only S.csv remains in sub, so neither writer left a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "sub"), {}), 1);
}

// Names are capitalised, command-line arguments are lowercase and letters are single capitals;
// each parser accepts only its own exact spelling.
TEST(PeriodicityTest, WordsAndLettersOfEachPeriodicity) {
    struct Case {
        Periodicity periodicity;
        const char* name;
        const char* argument;
        char letter;
    };
    for (const Case& c :
         {Case{Periodicity::Daily, "Daily", "daily", 'D'}, Case{Periodicity::Weekly, "Weekly", "weekly", 'W'},
          Case{Periodicity::Monthly, "Monthly", "monthly", 'M'}}) {
        EXPECT_EQ(PeriodicityName(c.periodicity), c.name);
        EXPECT_EQ(PeriodicityText(c.periodicity), c.name);
        EXPECT_EQ(ParsePeriodicityName(c.name), c.periodicity);
        EXPECT_EQ(PeriodicityArgument(c.periodicity), c.argument);
        EXPECT_EQ(ParsePeriodicityArgument(c.argument), c.periodicity);
        EXPECT_EQ(PeriodicityLetter(c.periodicity), c.letter);
    }
    // nullopt shows as "-", which ParsePeriodicityName below rejects.
    EXPECT_EQ(PeriodicityText(std::nullopt), "-");
    for (const char* other : {"daily", "DAILY", "Day", "-", ""})
        EXPECT_FALSE(ParsePeriodicityName(other).has_value()) << other;
    for (const char* other : {"Daily", "WEEKLY", "month", ""})
        EXPECT_FALSE(ParsePeriodicityArgument(other).has_value()) << other;
}

// Fields are counted from zero between commas. An empty field and an index past the last field
// both give empty text, and text with no comma is its own first field.
TEST(FieldTest, SplitsAtCommas) {
    EXPECT_EQ(Field("a,b,,d", 0), "a");
    EXPECT_EQ(Field("a,b,,d", 2), "");
    EXPECT_EQ(Field("a,b,,d", 3), "d");
    EXPECT_EQ(Field("a,b,,d", 4), "");
    EXPECT_EQ(FirstField("abc"), "abc");
}

// A file counts as a data file when its content begins with the exact header line, followed either
// by the end of the file or by a line break.
TEST(DataFileTest, ALibraryDataFileIsOneThatStartsWithTheHeaderLine) {
    test::TempFolder folder;
    const std::string header(kSecurityFileHeader);
    const std::vector<std::pair<std::string, bool>> cases = {
        {header, true},
        {header + "\r\n3-Mar-05,1,2,3,4,5,6", true},
        {header + "\n", true},
        {header + "X\r\n", false},
        {header.substr(0, header.size() - 1), false},
        {"", false},
        {"20050303,1,2,3,4,5\r\n", false},
        {"\r\n" + header, false},
    };
    // Every case overwrites the same AAA.csv, so each check sees only its own content.
    for (const auto& [content, expected] : cases) {
        const auto file = folder.Write("AAA.csv", content);
        EXPECT_EQ(IsLibraryDataFile(file), expected) << content;
    }
    // A path that does not exist and a folder both give false.
    EXPECT_FALSE(IsLibraryDataFile(folder / "missing.csv"));
    EXPECT_FALSE(IsLibraryDataFile(folder.Path()));
}

} // namespace
} // namespace tessaly
