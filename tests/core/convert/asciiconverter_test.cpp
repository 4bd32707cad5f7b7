// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/symbollist.h"
#include "core/convert/asciiconverter.h"
#include "core/convert/optioncolumns.h"
#include "core/datafile/folderlock.h"
#include "support/foldercompare.h"
#include "support/stoppingconversion.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The header row DataFile puts first in every test data file.
constexpr const char* kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

// Every record is preceded by "\r\n", so the last record has no line break of its own and
// DataFile({}) is the header alone.
std::string DataFile(std::initializer_list<const char*> records) {
    std::string content = kHeader;
    for (const char* record : records)
        content += std::string("\r\n") + record;
    return content;
}

// An option with only the columns named by letters (S P D O H L C V I) on, no header.
ConversionOption Only(std::string_view flags, DateFormat dateFormat = DateFormat::YearMonthDay,
                      Separator separator = Separator::Comma) {
    ConversionOption option;
    // The order of the letters does not matter: the EveryColumn case below names them backwards
    // and still gets the fixed order.
    test::SetColumns(option, flags);
    option.dateFormat = dateFormat;
    option.separator = separator;
    option.headers = false;
    return option;
}

// Sorted because directory_iterator yields entries in no set order.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AsciiConverterTest : public testing::Test {
protected:
    // Both folders are created empty inside the temporary folder before each test; a test that
    // needs another folder makes it itself.
    AsciiConverterTest() {
        fs::create_directory(data);
        fs::create_directory(out);
    }

    void WriteData(const std::string& symbol, const std::string& content) {
        test::WriteFile(data / (symbol + ".csv"), content);
    }
    // The list goes through SplitSymbolList, so blanks in it can produce empty symbols just as a
    // typed list would.
    SkippedSymbols Convert(std::string_view list, const ConversionOption& option) {
        return ConvertSymbols(SplitSymbolList(list), data, out, option);
    }
    std::string Output(const std::string& name) { return test::ReadFile(out / name); }
    // A fresh converter is asked for the name it would write for "AAA": the shared file's name
    // with singleFile on, the symbol's own file otherwise.
    std::string OutputFileName(const ConversionOption& option) {
        return AsciiConverter(data, out, option).OutputFileName("AAA");
    }

    // folder must be declared before data and out, whose initializers read it, since members are
    // built in declaration order.
    test::TempFolder folder;
    fs::path data = folder / "data";
    fs::path out = folder / "out";
    // Two-digit years up to 26 are this century.
    test::ScopedClock clock{std::make_shared<test::FixedClock>(year{2026} / December / 11)};
};

// One record through one option.
struct LineCase {
    // name labels the case, option comes from Only, and record is the one data line placed after
    // the header.
    const char* name;
    ConversionOption option;
    const char* record;
    std::string expected; // the output line without its line break
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class LineTest : public AsciiConverterTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, WritesTheColumnsInTheirFixedOrder) {
    const LineCase& c = GetParam();
    WriteData("AAA", DataFile({c.record}));
    // An empty SkippedSymbols means every symbol was converted.
    EXPECT_EQ(Convert("AAA", c.option), SkippedSymbols{});
    // Each output line ends in "\r\n", whatever ended the source lines.
    EXPECT_EQ(Output("AAA.txt"), c.expected + "\r\n");
}

// A record with a two-digit year: "05" reads as 2005 under the fixture's clock, and its close
// equals its adjusted close.
constexpr const char* kRecord = "3-Mar-05,92.50,93.10,91.80,92.41,4821300,92.41";

INSTANTIATE_TEST_SUITE_P(
    Columns, LineTest,
    testing::Values(
        LineCase{"TabExample", Only("SDCV", DateFormat::DayMonthYear, Separator::Tab), kRecord,
                 "AAA\t03/03/2005\t92.41\t4821300"},
        LineCase{"EveryColumn", Only("IVCLHODPS", DateFormat::YearMonthDay, Separator::Comma), kRecord,
                 "AAA,W,20050303,92.50,93.10,91.80,92.41,4821300,0.0"},
        LineCase{"Space", Only("DCV", DateFormat::YearMonthDay, Separator::Space), kRecord,
                 "20050303 92.41 4821300"},
        LineCase{"Slash", Only("DCV", DateFormat::SlashedYearMonthDay, Separator::Slash), kRecord,
                 "2005/03/03/92.41/4821300"},
        LineCase{"NoSeparatorForAnUnknownValue",
                 Only("DCV", DateFormat::YearMonthDay, static_cast<Separator>(7)), kRecord,
                 "2005030392.414821300"},
        LineCase{"AllColumnsOff", Only("", DateFormat::YearMonthDay, Separator::Comma), kRecord, ""},
        LineCase{"VolumeWithoutAdjustedClose", Only("DOHLCV"), "3-Mar-05,1,2,3,4,5", "20050303,1,2,3,4,5"},
        LineCase{"EmptyTrailingColumnsAreTrimmed", Only("DOI", DateFormat::YearMonthDay, Separator::Tab),
                 "3-Mar-05,1,2,3,4,5,6", "20050303\t1\t0.0"},
        LineCase{"LeadingColumnsStay", Only("VI", DateFormat::YearMonthDay, Separator::Tab),
                 "3-Mar-05,1,2,3,4,5,6", "5\t0.0"},
        LineCase{"SpaceTrimsTheValuesOwnBlanks", Only("DC", DateFormat::YearMonthDay, Separator::Space),
                 "3-Mar-05,1,2,3,4  ,5,6", "20050303 4"},
        LineCase{"CommaKeepsThem", Only("DC", DateFormat::YearMonthDay, Separator::Comma),
                 "3-Mar-05,1,2,3,4  ,5,6", "20050303,4  "},
        LineCase{"NumbersAreCopiedAsText", Only("OHV"), "3-Mar-05,092.500,-0,1,1,1e3,2", "092.500,-0,1e3"},
        LineCase{"FieldsAfterTheAdjustedCloseAreIgnored", Only("DCV"), "3-Mar-05,1,2,3,4,5,6,x,y",
                 "20050303,4,5"},
        LineCase{"ALeapDay", Only("D"), "29-Feb-04,1,2,3,4,5,6", "20040229"},
        LineCase{"TheLeapDayOf2000", Only("D"), "29-Feb-00,1,2,3,4,5,6", "20000229"},
        LineCase{"TheLastDayOfAMonth", Only("D"), "30-Apr-05,1,2,3,4,5,6", "20050430"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// One date in every layout.
struct DateCase {
    // The format under test and the expected text of the first and of the second record's date in
    // it.
    DateFormat dateFormat;
    const char* february2005;
    const char* december2026;
};

void PrintTo(const DateCase& c, std::ostream* out) {
    // The case is named from the enum's number, with "Minus" for a negative one, because test
    // names allow only letters, digits and underscores; the instantiation's lambda uses this text
    // as the test name.
    const int number = static_cast<int>(c.dateFormat);
    *out << "DateFormat" << (number < 0 ? "Minus" : "") << std::abs(number);
}

class DateLayoutTest : public AsciiConverterTest, public testing::WithParamInterface<DateCase> {};

TEST_P(DateLayoutTest, WritesTheDateInItsLayout) {
    const DateCase& c = GetParam();
    // The second record's "26" is the last two-digit year read as this century under the fixture's
    // clock.
    WriteData("AAA", DataFile({"28-Feb-05,1,1,1,1,1,1", "10-Dec-26,1,1,1,1,1,1"}));
    EXPECT_EQ(Convert("AAA", Only("D", c.dateFormat)), SkippedSymbols{});
    EXPECT_EQ(Output("AAA.txt"), std::string(c.february2005) + "\r\n" + c.december2026 + "\r\n");
}

// The values 9 and -1 name no DateFormat and are expected to fall back to the YearMonthDay layout.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DateLayoutTest,
    testing::Values(DateCase{DateFormat::MonthDayYear, "02/28/2005", "12/10/2026"},
                    DateCase{DateFormat::DayMonthYear, "28/02/2005", "10/12/2026"},
                    DateCase{DateFormat::MonthDayShortYear, "02/28/05", "12/10/26"},
                    DateCase{DateFormat::DayMonthShortYear, "28/02/05", "10/12/26"},
                    DateCase{DateFormat::YearMonthDay, "20050228", "20261210"},
                    DateCase{DateFormat::YearDayMonth, "20052802", "20261012"},
                    DateCase{DateFormat::SlashedYearMonthDay, "2005/02/28", "2026/12/10"},
                    DateCase{DateFormat::SlashedYearDayMonth, "2005/28/02", "2026/10/12"},
                    DateCase{DateFormat::DayMonthNameShortYear, "28-Feb-05", "10-Dec-26"},
                    DateCase{static_cast<DateFormat>(9), "20050228", "20261210"},
                    DateCase{static_cast<DateFormat>(-1), "20050228", "20261210"}),
    [](const testing::TestParamInfo<DateCase>& info) { return testing::PrintToString(info.param); });

TEST_F(AsciiConverterTest, PeriodicityColumnFollowsTheFile) {
    // The periodicity letter belongs to the file and is written on every line: records a day apart
    // give D, a week apart W, a month apart M.
    WriteData("DAY", DataFile({"3-Jan-05,1,1,1,1,1", "4-Jan-05,2,2,2,2,2"}));
    WriteData("WEEK", DataFile({"3-Jan-05,1,1,1,1,1", "10-Jan-05,2,2,2,2,2"}));
    WriteData("MONTH", DataFile({"3-Jan-05,1,1,1,1,1", "1-Feb-05,2,2,2,2,2", "1-Mar-05,3,3,3,3,3"}));
    // Damaged lines are passed over: one readable record reads as weekly, as a file of one record does.
    WriteData("NONE", DataFile({"x,1,", "y,2,", "5-Jan-05,3,3,3,3,3"}));
    // "PO" writes the periodicity letter, then the open as the only value.
    EXPECT_EQ(Convert("DAY WEEK MONTH NONE", Only("PO")), SkippedSymbols{});
    EXPECT_EQ(Output("DAY.txt"), "D,1\r\nD,2\r\n");
    EXPECT_EQ(Output("WEEK.txt"), "W,1\r\nW,2\r\n");
    EXPECT_EQ(Output("MONTH.txt"), "M,1\r\nM,2\r\nM,3\r\n");
    EXPECT_EQ(Output("NONE.txt"), "W,3\r\n");
}

TEST_F(AsciiConverterTest, OneFilePerSecurityEachWithItsHeader) {
    WriteData("AAA", DataFile({"3-Mar-05,1,2,0.5,1.5,100,1.5", "4-Mar-05,2,3,1,2.5,200,2.5"}));
    WriteData("BBB", DataFile({"7-Mar-05,10,11,9,10.5,5,10.5"}) + "\r\n\r\n");
    // A default option writes the header line shown below, one .txt file per symbol, and the
    // columns D O H L C V without the adjusted close; blanks around the list and the empty lines
    // after BBB's record add nothing.
    EXPECT_EQ(Convert(" AAA BBB ", ConversionOption{}), SkippedSymbols{});
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"AAA.txt", "BBB.txt"}));
    EXPECT_EQ(Output("AAA.txt"), "<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\r\n"
                                 "20050303,1,2,0.5,1.5,100\r\n"
                                 "20050304,2,3,1,2.5,200\r\n");
    EXPECT_EQ(Output("BBB.txt"), "<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\r\n"
                                 "20050307,10,11,9,10.5,5\r\n");
}

TEST_F(AsciiConverterTest, EmptyLinesAreNoRecords) {
    // The data mixes "\r\n" and "\n" breaks, empty lines and a line holding one blank; none of
    // them is a record or counts as unreadable, so the notes stay empty.
    WriteData("AAA", "Date,Open\r\n\r\n3-Mar-05,1,1,1,1,1\r\n \r\n\n4-Mar-05,2,2,2,2,2\r\n\r\n");
    // RunAsciiConversion returns the whole report, notes included, where ConvertSymbols returns
    // only the skipped symbols.
    const ConversionReport report = RunAsciiConversion({"AAA"}, data, out, Only("DO"));
    EXPECT_EQ(report.skipped, SkippedSymbols{});
    EXPECT_EQ(report.notes, std::vector<std::string>{});
    EXPECT_EQ(Output("AAA.txt"), "20050303,1\r\n20050304,2\r\n");
}

TEST_F(AsciiConverterTest, HeaderIsWrittenAsStored) {
    WriteData("AAA", DataFile({kRecord}));
    ConversionOption option = Only("C");
    option.headers = true;
    // The stored header line is written as it is, so even an empty one takes a line of its own
    // before the records.
    option.headersLine = "";
    Convert("AAA", option);
    EXPECT_EQ(Output("AAA.txt"), "\r\n92.41\r\n");
    option.headersLine = "my own header; not rebuilt";
    Convert("AAA", option);
    EXPECT_EQ(Output("AAA.txt"), "my own header; not rebuilt\r\n92.41\r\n");
}

TEST_F(AsciiConverterTest, SingleFileHoldsOneHeaderThenEverySecurityInListOrder) {
    WriteData("BBB", DataFile({"7-Mar-05,10,11,9,10.5,5,10.5", "8-Mar-05,11,12,10,11.5,6,11.5"}));
    WriteData("AAA", DataFile({"3-Mar-05,1,2,0.5,1.5,100,1.5"}));
    test::WriteFile(data / "ccc.csv", DataFile({"9-Mar-05,7,7,7,7,7,7"}));
    ConversionOption option = Only("SDC");
    // With singleFile the header appears once at the top, records follow in the list's order
    // rather than by name, and the S column shows "Ccc" as typed while its data file is found as
    // ccc.csv.
    option.singleFile = true;
    option.headers = true;
    option.headersLine = "<TICKER>,<YYYYMMDD>,<CLOSE>";
    // An empty fileName gives the name ascii_file.txt.
    option.fileName = "";
    EXPECT_EQ(Convert("BBB AAA Ccc", option), SkippedSymbols{});
    EXPECT_EQ(FileNames(out), std::vector<std::string>{"ascii_file.txt"});
    EXPECT_EQ(Output("ascii_file.txt"), "<TICKER>,<YYYYMMDD>,<CLOSE>\r\n"
                                        "BBB,20050307,10.5\r\n"
                                        "BBB,20050308,11.5\r\n"
                                        "AAA,20050303,1.5\r\n"
                                        "Ccc,20050309,7\r\n");
}

TEST_F(AsciiConverterTest, SingleFileSurvivesSkippedFirstAndLastSymbols) {
    WriteData("AAA", DataFile({kRecord}));
    ConversionOption option = Only("SC");
    option.singleFile = true;
    option.headers = true;
    option.headersLine = "H";
    // Blanks around the name are dropped and the extension gets its dot, which gives "all
    // days.prn".
    option.fileName = "  all days  ";
    option.extension = "prn";
    const SkippedSymbols skipped = Convert("NOPE AAA GONE", option);
    // Symbols skipped first and last neither stop the run nor keep the header and the middle
    // symbol's record out of the single file.
    EXPECT_EQ(skipped, (SkippedSymbols{{"NOPE", "no data file"}, {"GONE", "no data file"}}));
    EXPECT_EQ(FileNames(out), std::vector<std::string>{"all days.prn"});
    EXPECT_EQ(Output("all days.prn"), "H\r\nAAA,92.41\r\n");
}

TEST_F(AsciiConverterTest, ASymbolTwice) {
    WriteData("AAA", DataFile({kRecord}));
    // The older file is longer than the new output, so any of its tail left behind would show in
    // the comparison.
    test::WriteFile(out / "AAA.txt", "an older conversion that is much longer than the new one\r\n");
    // The same symbol twice writes the same file twice without counting as a collision, and the
    // second write replaces the file whole.
    EXPECT_EQ(Convert("AAA AAA", Only("C")), SkippedSymbols{});
    EXPECT_EQ(Output("AAA.txt"), "92.41\r\n");

    ConversionOption single = Only("SC");
    single.singleFile = true;
    // In the single file the repeated symbol's records appear once per mention.
    EXPECT_EQ(Convert("AAA AAA", single), SkippedSymbols{});
    EXPECT_EQ(Output("ascii_file.txt"), "AAA,92.41\r\nAAA,92.41\r\n");
}

// The files of the next symbols are laid out on other threads while one is written. What a run
// writes and says is what converting the symbols one at a time with nothing read ahead writes and
// says, whatever the list passes over, repeats or comes back to, and for a file longer than the
// block its lines are written in.
TEST_F(AsciiConverterTest, ReadingAheadChangesNothing) {
    // Security Si gets i records, one per day from the first, so S0 has none; S0, S4, S8 and S12
    // also get a line that is no record, which makes a note.
    for (int i = 0; i < 14; ++i) {
        std::string content = kHeader;
        for (int day = 1; day <= i; ++day)
            content += "\r\n" + std::to_string(day) + "-Mar-05," + std::to_string(i) + ".5,2,1,1.5,100,1.5";
        if (i % 4 == 0)
            content += "\r\nnot a record";
        WriteData("S" + std::to_string(i), content);
    }
    // BIG's 8000 records cycle through days 1 to 28 of one month, so dates repeat, and its file is
    // far larger than the others.
    std::string big = kHeader;
    for (int i = 0; i < 8000; ++i)
        big += "\r\n" + std::to_string(1 + i % 28) + "-Jan-05,123.45,124.5,122.25,123.75,4821300,123.75";
    WriteData("BIG", big);
    // The list passes over a missing symbol, an invalid one and an empty one, repeats S3 at once,
    // and comes back to S2 and BIG later.
    const std::vector<std::string> symbols = {"S1",         "S0",  "MISSING", "S2",  "S3",  "S3", "BIG",
                                              "bad/symbol", "S5",  "S4",      "S6",  "S13", "S7", "S8",
                                              "S9",         "S10", "",        "S11", "S12", "S2", "BIG"};
    ConversionOption single = Only("SPDOHLCVI");
    single.singleFile = true;
    // Three options: every column in per-symbol files, a space-separated layout with the
    // named-month date, and every column in the single file.
    for (const ConversionOption& option :
         {Only("SPDOHLCVI"), Only("DCV", DateFormat::DayMonthNameShortYear, Separator::Space), single}) {
        const fs::path ahead = folder / "ahead";
        const fs::path oneByOne = folder / "one by one";
        // Both output folders are emptied and remade, so each option starts from nothing and no
        // file of the previous option is compared.
        fs::remove_all(ahead);
        fs::remove_all(oneByOne);
        fs::create_directory(ahead);
        fs::create_directory(oneByOne);
        // RunAsciiConversion is the run that reads ahead; the loop below is the reference, passing
        // each symbol with its index in the list and whether it is the last one.
        const ConversionReport aheadReport = RunAsciiConversion(symbols, data, ahead, option);
        AsciiConverter converter(data, oneByOne, option);
        for (std::size_t i = 0; i < symbols.size(); ++i)
            converter.ConvertSecurity(symbols[i], i, i + 1 == symbols.size());
        EXPECT_EQ(aheadReport.skipped, converter.Report().skipped);
        EXPECT_EQ(aheadReport.notes, converter.Report().notes);
        // test::SameFiles must find the two folders alike.
        EXPECT_TRUE(test::SameFiles(oneByOne, ahead));
    }
    // 256 << 10 is 262144 bytes; ahead now holds the last option's output, and its single file
    // must have grown past that size.
    EXPECT_GT(fs::file_size(folder / "ahead" / "ascii_file.txt"), std::uintmax_t{256} << 10);
}

// A file too large to hold whole is left to the conversion, which writes it as it reads it.
TEST_F(AsciiConverterTest, AFileTooLargeToHoldIsNotLaidOutAhead) {
    WriteData("AAA", DataFile({kRecord, kRecord}));
    // The layout takes the year 2026 directly, the same year the fixture's clock holds.
    const AsciiLineLayout layout(Only("DC"), year{2026});
    const fs::path source = data / "AAA.csv";
    // The last argument is a size limit: the file's exact size still fits, so the file is laid out
    // whole and its two records counted.
    const LaidOutFile held = LayOutFile(layout, "AAA", source, fs::file_size(source));
    EXPECT_TRUE(held.done);
    EXPECT_EQ(held.lines.View(), "20050303,92.41\r\n20050303,92.41\r\n");
    EXPECT_EQ(held.count.records, 2u);
    // A limit one byte below the file's size, or a file that does not exist, leaves done false.
    EXPECT_FALSE(LayOutFile(layout, "AAA", source, fs::file_size(source) - 1).done);
    EXPECT_FALSE(LayOutFile(layout, "AAA", data / "NONE.csv", 1000).done);
}

// A data file held whole in memory is laid out line for line as one read as it is written: line
// breaks of either kind, a last line with or without its break, blank and unreadable lines.
TEST_F(AsciiConverterTest, AFileHeldWholeIsLaidOutAsOneReadLineByLine) {
    // The layout writes symbol, periodicity, date, close and volume, so the periodicity worked out
    // from the whole file shows in every line.
    const AsciiLineLayout layout(Only("SPDCV"), year{2026});
    // The texts cover an empty file, a header alone with and without its break, "\n" and "\r\n"
    // breaks, a last line with and without a break, blank lines, lone "\r" characters and lines
    // that are no record.
    const char* const texts[] = {
        "",
        "Date,Open",
        "Date,Open\r\n",
        "3-Mar-05,1,2,3,4,5,6\n4-Mar-05,1,2,3,4,5,6",
        "Date\n3-Mar-05,1,2,3,4,5,6\r\n\r\n \n4-Mar-05,1,2,3,4.5,5,6\n",
        "Date\r\n3-Mar-05,1,2,3,4,5,6\r\nx\r\n4-Mar-05,1,2,3,4,5\r\n\r",
        "Date\r\n3-Mar-05,1,2,3,4,5,6\r\r\n3-Mar-05,1,2,3,4,5,6\rx\n4-Mar-05,1",
    };
    for (const char* text : texts) {
        // SCOPED_TRACE names the text being checked in any failure inside the loop.
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        WriteData("AAA", text);
        // 1000 bytes exceeds every text here, so each one must be held whole.
        const LaidOutFile held = LayOutFile(layout, "AAA", data / "AAA.csv", 1000);
        ASSERT_TRUE(held.done);
        // The reference reads the file afresh through TextFile and AppendFile, with the
        // periodicity column worked out from that same input.
        TextFile input(data / "AAA.csv");
        AsciiLines lines;
        const LaidOutCount count =
            layout.AppendFile(lines, input, "AAA", PeriodicityColumn(input, layout.Option()));
        EXPECT_EQ(held.lines.View(), lines.View());
        EXPECT_EQ(held.count.records, count.records);
        EXPECT_EQ(held.count.unreadable, count.unreadable);
    }
}

// The data file is found as the conversion finds it: by its name, else by its name in other
// capitals; something under the name that is no regular file is passed over, without waiting on it.
TEST_F(AsciiConverterTest, ADataFileLaidOutAheadIsFoundAsTheConversionFindsIt) {
    // The layout writes the close only, so each record becomes the line "92.41".
    const AsciiLineLayout layout(Only("C"), year{2026});
    WriteData("AAA", DataFile({kRecord}));
    // A folder under the exact name BBB.csv is passed over, and the file in other capitals is
    // used.
    fs::create_directory(data / "BBB.csv");
    test::WriteFile(data / "bbb.csv", DataFile({kRecord, kRecord}));
    // mkfifo makes CCC.csv a named pipe; opening a pipe for reading blocks until a writer arrives,
    // so the call for CCC returning at all shows it was not opened.
    ASSERT_EQ(::mkfifo((data / "CCC.csv").c_str(), 0600), 0);
    // The data file exists only as ddd.csv and is still found for "DDD".
    WriteData("ddd", DataFile({kRecord}));

    const LaidOutFile a = LayOutDataFile(layout, "AAA", data, 1000);
    EXPECT_EQ(a.source, data / "AAA.csv");
    EXPECT_EQ(a.lines.View(), "92.41\r\n");
    const LaidOutFile b = LayOutDataFile(layout, "BBB", data, 1000);
    EXPECT_EQ(b.source, data / "bbb.csv");
    EXPECT_EQ(b.count.records, 2u);
    EXPECT_EQ(LayOutDataFile(layout, "CCC", data, 1000).source, std::nullopt);
    EXPECT_EQ(LayOutDataFile(layout, "DDD", data, 1000).source, data / "ddd.csv");
    EXPECT_EQ(LayOutDataFile(layout, "EEE", data, 1000).source, std::nullopt);
    // Found, but too large to hold: the conversion reads it itself.
    const LaidOutFile large = LayOutDataFile(layout, "AAA", data, 10);
    EXPECT_EQ(large.source, data / "AAA.csv");
    EXPECT_FALSE(large.done);
    // The full run agrees: CCC is skipped for having no data file, and BBB is converted from
    // bbb.csv.
    EXPECT_EQ(RunAsciiConversion({"CCC", "BBB"}, data, out, Only("C")).skipped,
              (SkippedSymbols{{"CCC", "no data file"}}));
}

// The extension set on the option and the one file name expected in the output folder.
struct ExtensionCase {
    const char* extension;
    const char* fileName;
};

void PrintTo(const ExtensionCase& c, std::ostream* out) {
    *out << '"' << c.extension << '"';
}

class ExtensionTest : public AsciiConverterTest, public testing::WithParamInterface<ExtensionCase> {};

TEST_P(ExtensionTest, GetsALeadingDotUnlessEmpty) {
    WriteData("AAA", DataFile({kRecord}));
    ConversionOption option = Only("C");
    option.extension = GetParam().extension;
    EXPECT_EQ(Convert("AAA", option), SkippedSymbols{});
    EXPECT_EQ(FileNames(out), std::vector<std::string>{GetParam().fileName});
}

// A dot is added only when the extension lacks one; an empty extension gives a bare name, "."
// leaves a trailing dot, and a two-part extension is kept whole.
INSTANTIATE_TEST_SUITE_P(Extensions, ExtensionTest,
                         testing::Values(ExtensionCase{"csv", "AAA.csv"}, ExtensionCase{".csv", "AAA.csv"},
                                         ExtensionCase{"", "AAA"}, ExtensionCase{".", "AAA."},
                                         ExtensionCase{"tar.gz", "AAA.tar.gz"}));

TEST_F(AsciiConverterTest, SymbolsThatCannotBeConvertedAreSkippedWithTheirReason) {
    WriteData("AAA", DataFile({kRecord}));
    WriteData("BBB", DataFile({kRecord}));
    // Two blanks put an empty symbol in the list, and "../data/AAA" is refused as a symbol
    // although it leads to an existing file; skipped symbols come in list order, and the others
    // are still converted.
    const SkippedSymbols skipped = Convert("AAA  NOPE ../data/AAA BBB", Only("C"));
    EXPECT_EQ(skipped,
              (SkippedSymbols{
                  {"", "empty symbol"}, {"NOPE", "no data file"}, {"../data/AAA", "not a valid symbol"}}));
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"AAA.txt", "BBB.txt"}));
    EXPECT_EQ(Convert("", Only("C")), (SkippedSymbols{{"", "empty symbol"}}));
    // A list of blanks and a tab trims to empty and gives one empty symbol.
    EXPECT_EQ(Convert(" \t ", Only("C")), (SkippedSymbols{{"", "empty symbol"}}));

    ConversionOption escaping = Only("C");
    // An extension holding path parts makes the file name invalid, and the symbol is skipped
    // without anything being written outside out.
    escaping.extension = "/../../escaped";
    EXPECT_EQ(Convert("AAA", escaping),
              (SkippedSymbols{{"AAA", "not a valid file name AAA./../../escaped"}}));
    EXPECT_FALSE(fs::exists(folder / "escaped"));
}

TEST_F(AsciiConverterTest, AnOutputThatCannotBeCreatedLeavesNothingBehind) {
    WriteData("AAA", DataFile({kRecord}));
    WriteData("BBB", DataFile({kRecord}));
    const fs::path missing = folder / "missing";
    // The output folder is not created, so a missing one skips the symbol with the file that could
    // not be created.
    EXPECT_EQ(ConvertSymbols(SplitSymbolList("AAA"), data, missing, Only("C")),
              (SkippedSymbols{
                  {"AAA", "cannot create " + (missing / "AAA.txt").string() + ": no such file or folder"}}));
    EXPECT_FALSE(fs::exists(missing));

    // A folder in the way of one output: the other is written, no temporary file stays.
    fs::create_directory(out / "AAA.txt");
    const std::string inTheWay = (out / "AAA.txt").string() + ": a folder is in the way";
    // Only AAA is skipped; BBB.txt is written beside the folder, which is left in place.
    EXPECT_EQ(Convert("AAA BBB", Only("C")), (SkippedSymbols{{"AAA", "cannot create " + inTheWay}}));
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"AAA.txt", "BBB.txt"}));
    EXPECT_TRUE(fs::is_directory(out / "AAA.txt"));

    // The single file named AAA.txt hits the same folder, so every symbol is skipped with the same
    // reason.
    ConversionOption single = Only("SC");
    single.singleFile = true;
    single.fileName = "AAA";
    single.extension = "txt";
    EXPECT_EQ(Convert("AAA BBB", single),
              (SkippedSymbols{{"AAA", "cannot create " + inTheWay}, {"BBB", "cannot create " + inTheWay}}));
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"AAA.txt", "BBB.txt"}));
}

TEST_F(AsciiConverterTest, NeverWritesOverADataFile) {
    const std::string aaa = DataFile({kRecord});
    const std::string bbb = DataFile({"7-Mar-05,10,11,9,10.5,5,10.5"});
    WriteData("AAA", aaa);
    WriteData("BBB", bbb);
    // The reason given when an output would land on the data file it is read from.
    const SkippedSymbols overwrite = {{"AAA", "output would overwrite its data file"}};

    ConversionOption csv = Only("C");
    csv.extension = "csv";
    // With the data folder as output and the extension csv, AAA's output would be its own data
    // file.
    EXPECT_EQ(ConvertSymbols(SplitSymbolList("AAA"), data, data, csv), overwrite);
    // The same folder by another spelling and through a link.
    EXPECT_EQ(ConvertSymbols(SplitSymbolList("AAA"), data, data / "." / "", csv), overwrite);
    fs::create_directory_symlink(data, folder / "link");
    EXPECT_EQ(ConvertSymbols(SplitSymbolList("AAA"), data, folder / "link", csv), overwrite);
    // The single file named after another security of the folder.
    ConversionOption single = Only("SC");
    single.singleFile = true;
    single.fileName = "BBB";
    single.extension = ".csv";
    // The single file BBB.csv would be another security's data file; the refusal is reported for
    // AAA, the symbol being converted.
    EXPECT_EQ(ConvertSymbols(SplitSymbolList("AAA"), data, data, single), overwrite);
    single.fileName = "NEW";
    // Even a new name is refused when the single file would carry the data extension in the data
    // folder, here reached through the link.
    EXPECT_EQ(ConvertSymbols(SplitSymbolList("AAA"), data, folder / "link", single), overwrite);
    // After all refusals the data files and the folder's listing are unchanged.
    EXPECT_EQ(test::ReadFile(data / "AAA.csv"), aaa);
    EXPECT_EQ(test::ReadFile(data / "BBB.csv"), bbb);
    EXPECT_EQ(FileNames(data), (std::vector<std::string>{"AAA.csv", "BBB.csv"}));

    // Another extension in the data folder is fine.
    ConversionOption text = Only("C");
    // The default extension differs from the data files', so writing into the data folder is
    // allowed.
    EXPECT_EQ(ConvertSymbols(SplitSymbolList("AAA"), data, data, text), SkippedSymbols{});
    EXPECT_EQ(test::ReadFile(data / "AAA.txt"), "92.41\r\n");
    EXPECT_EQ(test::ReadFile(data / "AAA.csv"), aaa);
}

// A line that is no record between two that are.
struct UnreadableCase {
    // name labels the case; line is placed between two good records.
    const char* name;
    const char* line;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreadableLineTest : public AsciiConverterTest, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableLineTest, IsSkippedAndCounted) {
    WriteData("AAA", DataFile({"3-Mar-05,1,2,3,4,5,6", GetParam().line, "4-Mar-05,7,8,9,10,11,12"}));
    const ConversionReport report = RunAsciiConversion({"AAA"}, data, out, Only("DOHLCV"));
    EXPECT_EQ(report.skipped, SkippedSymbols{});
    // The note counts the skipped line and uses the singular for one.
    EXPECT_EQ(report.notes, std::vector<std::string>{"1 unreadable line skipped in AAA.csv"});
    EXPECT_EQ(Output("AAA.txt"), "20050303,1,2,3,4,5\r\n20050304,7,8,9,10,11\r\n");
}

// A record needs a day-Mon-yy date with a capitalised month and a real calendar day, finite
// numbers for the prices and volume, at least the volume field, and a numeric adjusted close
// whenever that field is present.
INSTANTIATE_TEST_SUITE_P(
    Lines, UnreadableLineTest,
    testing::Values(UnreadableCase{"EmptyColumnsInside", "3-Mar-05,1,,,4,5,6"},
                    UnreadableCase{"NoVolume", "3-Mar-05,1,2,3,4"}, UnreadableCase{"ShortRecord", "a,b,"},
                    UnreadableCase{"OnlyCommas", ",,,,,,,,,,,"},
                    UnreadableCase{"DateWithoutComma", "3-Mar-05"},
                    UnreadableCase{"TextThatIsNoDate", "yesterday,1,2,3,4,5,6"},
                    UnreadableCase{"CommasAtWordEdges", "1234567,9,12345678,,x,\xe9-\xe9,-1,"},
                    UnreadableCase{"TextForANumber", "3-Mar-05,092.500,-0,x,1,1e3,2"},
                    UnreadableCase{"NoSuchDay", "32-Jan-05,1,2,3,4,5,6"},
                    UnreadableCase{"NoLeapDay", "29-Feb-05,1,2,3,4,5,6"},
                    UnreadableCase{"UnknownMonth", "3-Foo-05,1,2,3,4,5,6"},
                    UnreadableCase{"LowerCaseMonth", "3-mar-05,1,2,3,4,5,6"},
                    UnreadableCase{"FourDigitYear", "3-Mar-2005,1,2,3,4,5,6"},
                    UnreadableCase{"DateZero", "0,0,0,0,0,0,0"},
                    UnreadableCase{"IsoDate", "2005-03-03,1,2,3,4,5,6"},
                    UnreadableCase{"TextForTheAdjustedClose", "3-Mar-05,1,2,3,4,5,x"},
                    UnreadableCase{"EmptyAdjustedClose", "3-Mar-05,1,2,3,4,5,"},
                    UnreadableCase{"NotANumber", "3-Mar-05,nan,2,3,4,5,6"},
                    UnreadableCase{"Infinite", "3-Mar-05,1,inf,3,4,5,6"},
                    UnreadableCase{"OutOfRange", "3-Mar-05,1,2,1e999,4,5,6"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST_F(AsciiConverterTest, UnreadableLinesAreCountedPerFileAndAnEmptySourceAddsNothing) {
    // The first security's data gives three unreadable lines, "x", "y,1" and "3-Mar-05,1"; the
    // empty line among them is not counted.
    WriteData("MSFT", DataFile({"x", "3-Mar-05,1,2,3,4,5,6", "y,1", "", "3-Mar-05,1"}));
    // EMPTY's only line after the header is unreadable, so it has no records and is skipped, and
    // its older output is left alone.
    WriteData("EMPTY", DataFile({"garbage"}));
    // HEADER holds the header only; it is skipped, and no output file appears for it.
    WriteData("HEADER", DataFile({}));
    test::WriteFile(out / "EMPTY.txt", "an older conversion\r\n");
    const ConversionReport report = RunAsciiConversion({"MSFT", "EMPTY", "HEADER"}, data, out, Only("C"));
    // Notes come per file in list order, in the plural for three lines.
    EXPECT_EQ(report.notes, (std::vector<std::string>{"3 unreadable lines skipped in MSFT.csv",
                                                      "1 unreadable line skipped in EMPTY.csv"}));
    EXPECT_EQ(report.skipped,
              (SkippedSymbols{{"EMPTY", "no records in EMPTY.csv"}, {"HEADER", "no records in HEADER.csv"}}));
    EXPECT_EQ(Output("MSFT.txt"), "4\r\n");
    EXPECT_EQ(Output("EMPTY.txt"), "an older conversion\r\n");
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"EMPTY.txt", "MSFT.txt"}));

    ConversionOption single = Only("SC");
    single.singleFile = true;
    // In the single file the skipped EMPTY adds nothing, and the one readable record of the other
    // security follows alone.
    const ConversionReport joined = RunAsciiConversion({"EMPTY", "MSFT"}, data, out, single);
    EXPECT_EQ(joined.skipped, (SkippedSymbols{{"EMPTY", "no records in EMPTY.csv"}}));
    EXPECT_EQ(Output("ascii_file.txt"), "MSFT,4\r\n");
    // A single file to which no security adds records is left as it was.
    EXPECT_EQ(RunAsciiConversion({"EMPTY"}, data, out, single).skipped,
              (SkippedSymbols{{"EMPTY", "no records in EMPTY.csv"}}));
    EXPECT_EQ(Output("ascii_file.txt"), "MSFT,4\r\n");
}

// The source changed since the last conversion: extended backwards, corrected in the middle, or
// both. Every output, one per security or the single file, is the source's whole history again.
TEST_F(AsciiConverterTest, CorrectedSourcesReachEveryOutput) {
    // In order: two records, the same history extended one day back, then with a corrected middle
    // record, then cut to one record.
    const std::vector<std::string> histories = {
        DataFile({"4-Mar-05,1,1,1,1,1,1", "7-Mar-05,2,2,2,2,2,2"}),
        DataFile({"3-Mar-05,9,9,9,9,9,9", "4-Mar-05,1,1,1,1,1,1", "7-Mar-05,2,2,2,2,2,2"}),
        DataFile({"3-Mar-05,9,9,9,9,9,9", "4-Mar-05,1.5,1.5,1.5,1.5,1,1.5", "7-Mar-05,2,2,2,2,2,2"}),
        DataFile({"4-Mar-05,1,1,1,1,1,1"})};
    ConversionOption single = Only("SDC");
    single.singleFile = true;
    // Each history is converted over the previous output, read, the output removed and converted
    // again from nothing; both results must match, so nothing carries over from an earlier output.
    for (const ConversionOption& option : {Only("DC"), single}) {
        for (const std::string& history : histories) {
            WriteData("AAA", history);
            ASSERT_EQ(Convert("AAA", option), SkippedSymbols{});
            // OutputFileName gives AAA.txt or the single file's name, to match the option.
            const std::string converted = Output(OutputFileName(option));
            fs::remove(out / OutputFileName(option));
            ASSERT_EQ(Convert("AAA", option), SkippedSymbols{});
            EXPECT_EQ(converted, Output(OutputFileName(option))) << "as a fresh conversion";
        }
    }
}

TEST_F(AsciiConverterTest, AsksBeforeWritingOverALibrarysDataFile) {
    const fs::path library = folder / "library";
    fs::create_directory(library);
    const std::string stored = DataFile({"1-Mar-05,5,5,5,5,5,5"});
    test::WriteFile(library / "AAA.csv", stored);
    // BBB.csv in the library holds the text of an earlier conversion rather than a data file.
    test::WriteFile(library / "BBB.csv", "an earlier conversion\r\n");
    WriteData("AAA", DataFile({kRecord}));
    WriteData("BBB", DataFile({kRecord}));
    ConversionOption csv = Only("C");
    csv.extension = "csv";

    std::vector<fs::path> asked;
    bool answer = false;
    // The question records each file it is asked about and answers with the current value of
    // answer, which the test changes further down.
    const OverwriteQuestion question = [&](const fs::path& file) {
        asked.push_back(file);
        return answer;
    };
    const std::string refused = "would overwrite the library data file " + (library / "AAA.csv").string();
    // Without a question the refusal stands; with one that answers no the result is the same, only
    // AAA.csv is asked about, and BBB.csv is written over.
    EXPECT_EQ(ConvertSymbols(SplitSymbolList("AAA BBB"), data, library, csv),
              (SkippedSymbols{{"AAA", refused}}));
    EXPECT_EQ(RunAsciiConversion({"AAA", "BBB"}, data, library, csv, question).skipped,
              (SkippedSymbols{{"AAA", refused}}));
    // The refused file keeps its data.
    EXPECT_EQ(test::ReadFile(library / "AAA.csv"), stored);
    EXPECT_EQ(test::ReadFile(library / "BBB.csv"), "92.41\r\n");
    EXPECT_EQ(asked, std::vector<fs::path>{library / "AAA.csv"});

    // A yes lets the conversion write over AAA.csv.
    answer = true;
    EXPECT_EQ(RunAsciiConversion({"AAA"}, data, library, csv, question).skipped, SkippedSymbols{});
    EXPECT_EQ(test::ReadFile(library / "AAA.csv"), "92.41\r\n");

    // The single file is asked about once, whatever the number of securities.
    test::WriteFile(library / "all.csv", stored);
    ConversionOption single = Only("SC");
    single.singleFile = true;
    single.fileName = "all";
    single.extension = "csv";
    answer = false;
    asked.clear();
    const std::string singleRefused =
        "would overwrite the library data file " + (library / "all.csv").string();
    // The one refusal is reported for every symbol that would have gone into the single file.
    EXPECT_EQ(RunAsciiConversion({"AAA", "BBB"}, data, library, single, question).skipped,
              (SkippedSymbols{{"AAA", singleRefused}, {"BBB", singleRefused}}));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(test::ReadFile(library / "all.csv"), stored);
}

TEST_F(AsciiConverterTest, TwoSymbolsOntoOneFileAreACollision) {
    WriteData("ABC", DataFile({kRecord}));
    fs::create_symlink("ABC.txt", out / "abc.txt"); // as a folder that ignores case shows it
    // ABC twice is the same symbol and allowed; "abc" reaches the same file through the link and
    // is reported as a collision naming the symbol that wrote it first, and ABC.txt keeps that
    // first output.
    const SkippedSymbols skipped = Convert("ABC abc ABC", Only("C"));
    EXPECT_EQ(skipped, (SkippedSymbols{{"abc", "collision: " + (out / "abc.txt").string() +
                                                   " was already written for ABC"}}));
    EXPECT_EQ(Output("ABC.txt"), "92.41\r\n");
}

TEST_F(AsciiConverterTest, AnUnreadableFolderIsNamed) {
    const fs::path notAFolder = folder / "file";
    test::WriteFile(notAFolder, "");
    // A plain file given as the data folder is reported with the system's reason.
    EXPECT_EQ(
        ConvertSymbols(SplitSymbolList("AAA"), notAFolder, out, Only("C")),
        (SkippedSymbols{{"AAA", "cannot read the folder " + notAFolder.string() + ": not a directory"}}));
    // GTEST_SKIP returns from the test here, so the permission checks below run only for ordinary
    // users.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    WriteData("AAA", DataFile({kRecord}));
    // With no permissions the data folder cannot be listed.
    fs::permissions(data, fs::perms::none);
    EXPECT_EQ(Convert("AAA", Only("C")),
              (SkippedSymbols{{"AAA", "cannot read the folder " + data.string() + ": permission denied"}}));
    // EXPECT rather than ASSERT lets the test reach these lines, which give the owner full rights
    // back so the next check can read the data and the temporary folder can be emptied afterwards.
    fs::permissions(data, fs::perms::owner_all);
    // Read and search but no write on the output folder.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(
        Convert("AAA", Only("C")),
        (SkippedSymbols{{"AAA", "cannot create " + (out / "AAA.txt").string() + ": permission denied"}}));
    fs::permissions(out, fs::perms::owner_all);
}

} // namespace
// A run stopped by its watcher reports each security done, stops after the one it was at and puts
// the files of the securities before in place, whole; the single file, which would lack the rest,
// stays as it was.
TEST_F(AsciiConverterTest, CancelledRunKeepsWholeFilesOnly) {
    // Each of the four securities has one record.
    for (const char* symbol : {"AAA", "BBB", "CCC", "DDD"})
        WriteData(symbol, DataFile({"3-Mar-05,1,2,3,4,5,6"}));
    const SymbolList symbols{"AAA", "BBB", "CCC", "DDD"};
    // The watcher is built with 2; its reports list the (done, total) pairs the run gave it.
    test::StoppingConversion twoOfFour(2);
    const ConversionReport report = AsciiConversion(data, Only("DC")).Convert(symbols, out, twoOfFour);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.converted, 2u);
    // Two reports, one per finished security, then the run stops: only those two have files, and
    // each is whole.
    EXPECT_EQ(twoOfFour.reports, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 4}, {2, 4}}));
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"AAA.txt", "BBB.txt"}));
    EXPECT_EQ(Output("BBB.txt"), "20050303,4\r\n");

    ConversionOption single = Only("DC");
    single.singleFile = true;
    test::WriteFile(out / "ascii_file.txt", "older\r\n");
    test::StoppingConversion oneOfFour(1);
    // Stopped after one security, the single file keeps its older content and converted reads 0,
    // since nothing was put in place.
    const ConversionReport stopped = AsciiConversion(data, single).Convert(symbols, out, oneOfFour);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.converted, 0u);
    EXPECT_EQ(Output("ascii_file.txt"), "older\r\n");

    // 5 is above the four securities, so this run is never stopped and the single file holds all
    // four records.
    test::StoppingConversion never(5);
    const ConversionReport whole = AsciiConversion(data, single).Convert(symbols, out, never);
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(whole.converted, 4u);
    EXPECT_EQ(Output("ascii_file.txt"), "20050303,4\r\n20050303,4\r\n20050303,4\r\n20050303,4\r\n");
}

// A run removes the temporary files killed runs left in its output folder, by the names this program
// gives them (".NAME.tmp-" and eight small letters or digits), and nothing else.
TEST_F(AsciiConverterTest, RunRemovesTheTemporariesOfKilledRuns) {
    WriteData("AAA", DataFile({"3-Mar-05,1,2,3,4,5,6"}));
    // Names of the form ".NAME.tmp-" followed by eight lower-case letters or digits; the base name
    // need not belong to any output.
    const std::vector<std::string> killedRuns = {".AAA.txt.tmp-abcd1234", ".BBB.txt.tmp-0a1b2c3d",
                                                 ".case.tmp-zz99zz99"};
    // Each differs from that form in one way: capitals, three or nine characters after "tmp-", no
    // leading dot, an empty name, or no ".tmp-" at all.
    const std::vector<std::string> others = {".AAA.txt.tmp-ABCD1234",  ".AAA.txt.tmp-abc",
                                             ".AAA.txt.tmp-abcd12345", "AAA.txt.tmp-abcd1234",
                                             ".tmp-abcd1234",          ".notes"};
    for (const std::string& name : killedRuns)
        test::WriteFile(out / name, "half");
    for (const std::string& name : others)
        test::WriteFile(out / name, "mine");
    EXPECT_EQ(Convert("AAA", Only("DC")), SkippedSymbols{});
    // After the run only these others and the new output remain.
    std::vector<std::string> left = others;
    left.push_back("AAA.txt");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FileNames(out), left);
}

// While another run holds the output folder a run writes nothing there, removes nothing and names
// every symbol with the reason.
TEST_F(AsciiConverterTest, AnotherRunHoldingTheOutputFolderStopsThisOne) {
    WriteData("AAA", DataFile({"3-Mar-05,1,2,3,4,5,6"}));
    WriteData("BBB", DataFile({"3-Mar-05,1,2,3,4,5,6"}));
    // A temporary file that may belong to the run holding the folder; the refused run must not
    // remove it.
    test::WriteFile(out / ".AAA.txt.tmp-abcd1234", "the other run's");
    FolderLock other;
    // A second FolderLock in the same process takes the output folder, as another run would.
    ASSERT_EQ(other.TryLock(out), FolderLock::Result::Locked);
    const std::string reason = "another run is updating " + out.string();
    // Every symbol is skipped with the same reason naming the output folder.
    EXPECT_EQ(Convert("AAA BBB", Only("DC")), (SkippedSymbols{{"AAA", reason}, {"BBB", reason}}));
    EXPECT_EQ(FileNames(out), std::vector<std::string>{".AAA.txt.tmp-abcd1234"});
    other.Unlock();
    EXPECT_EQ(Convert("AAA BBB", Only("DC")), SkippedSymbols{});
    // Once the lock is released the run converts both and removes the leftover temporary file.
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"AAA.txt", "BBB.txt"}));
}

} // namespace tessaly
