// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/symbollist.h"
#include "core/metastock/mbf.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastock_support.h"
#include "core/metastock/metastockconversion.h"
#include "support/stoppingconversion.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <map>

namespace tessaly {
namespace {

using test::U16At;

// A source holding only this header line has no records, as EMPTY.csv in the first folder test
// shows.
constexpr std::string_view kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

// Gives the four MBF bytes metastock::WriteMbf produces for a value, so expected file contents can
// be assembled field by field and compared as strings.
std::string Mbf(float value) {
    std::string bytes(4, '\0');
    metastock::WriteMbf(reinterpret_cast<std::uint8_t*>(bytes.data()), value);
    return bytes;
}

// Joins the header and the given lines with CRLF; DataFile({}) yields the header alone, which is
// the shape of a source without records.
std::string DataFile(std::initializer_list<std::string_view> lines) {
    std::string text(kHeader);
    for (std::string_view line : lines)
        text += "\r\n" + std::string(line);
    return text;
}

// Converts from the data folder into out, a subfolder of the output folder that does not exist
// until a conversion makes it; last keeps the whole report, so tests can read its notes as well as
// the skipped symbols.
class MetaStockConversionTest : public testing::Test {
protected:
    // Splits the list as typed, converts, and hands back only the skipped symbols; notes and other
    // report fields stay in last for the caller to inspect.
    SkippedSymbols Convert(std::string_view symbols) {
        last = ConvertToMetaStock(SplitSymbolList(symbols), data.Path(), out);
        return last.skipped;
    }
    std::string Read(std::string_view name) const { return test::ReadFile(out / std::string(name)); }
    // Maps every file name in the folder to its bytes, so two runs can be compared byte for byte,
    // including any file a run should not have made.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            files[entry.path().filename().string()] = test::ReadFile(entry.path());
        return files;
    }

    // Declared first, so the test clock is in place before the folders exist and stays for every
    // conversion the fixture runs.
    test::ScopedClock clock{test::TestClock()};
    test::TempFolder data;
    test::TempFolder output;
    std::filesystem::path out = output / "metastock";
    ConversionReport last;
};

// The stored date is (year - 1900) * 10000 + month * 100 + day, so 10-Dec-26 gives 126 * 10000 +
// 1200 + 10 = 1261210; volume is divided by 100, so 4821300 gives 48213, and open interest is 0.
TEST(MetaStockRecordTest, ConvertsOneLine) {
    test::ScopedClock clock(test::TestClock());
    const auto record = ConvertRecordLine("10-Dec-26,92.50,93.10,91.80,92.41,4821300,92.41");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->date, 1261210);
    EXPECT_EQ(record->open, 92.5f);
    EXPECT_EQ(record->close, 92.41f);
    EXPECT_EQ(record->volume, 48213.0f);
    EXPECT_EQ(record->openInterest, 0.0f);

    // Adjusted close 10 over close 20 gives a factor of 0.5 applied to open, high, low and close;
    // volume is only divided by 100, so 100 becomes 1, not 0.5.
    const auto halved = ConvertRecordLine("3-Mar-05,20,22,18,20,100,10");
    ASSERT_TRUE(halved);
    EXPECT_EQ(halved->date, 1050303);
    EXPECT_EQ(halved->open, 10.0f);
    EXPECT_EQ(halved->high, 11.0f);
    EXPECT_EQ(halved->low, 9.0f);
    EXPECT_EQ(halved->close, 10.0f);
    EXPECT_EQ(halved->volume, 1.0f);

    // A 1999 date gives 991231, which stays below any 2005 date such as 1050303, so the encoding
    // keeps date order across the century.
    EXPECT_EQ(ConvertRecordLine("31-Dec-99,1,1,1,1,0,1")->date, 991231);
    // Without an adjusted close the prices stay as read; a zero close takes the adjusted one.
    EXPECT_EQ(ConvertRecordLine("3-Mar-05,20,22,18,20,100")->open, 20.0f);
    // A close of 0 gives no factor, so the open stays 20 and the close slot takes the adjusted
    // close, 5.
    const auto zeroClose = ConvertRecordLine("3-Mar-05,20,22,18,0,100,5");
    EXPECT_EQ(zeroClose->open, 20.0f);
    EXPECT_EQ(zeroClose->close, 5.0f);
    // Empty or blank lines give no record at all.
    EXPECT_FALSE(ConvertRecordLine(""));
    EXPECT_FALSE(ConvertRecordLine("  "));
}

// List order decides file numbers: BBB gets F1, AAA F2 and WEEK F3, while EMPTY takes no number,
// so no F4 is made.
TEST_F(MetaStockConversionTest, NewFolderGetsOneDataFilePerSecurityInListOrder) {
    // The adjusted close 10 against the close 20 halves the first line's prices; the second line
    // is left unadjusted.
    data.Write("BBB.csv", DataFile({"28-Feb-05,20,22,18,20,4821300,10", "1-Mar-05,1,1,1,1,100,1"}));
    // Lower-case name with an upper-case extension: the source is still found for the symbol AAA.
    data.Write("aaa.CSV", DataFile({"10-Dec-26,5,5,5,5,0,5"}));
    data.Write("EMPTY.csv", DataFile({}));
    data.Write("WEEK.csv",
               DataFile({"3-Jan-05,1,1,1,1,1,1", "10-Jan-05,1,1,1,1,1,1", "17-Jan-05,1,1,1,1,1,1"}));
    // A data file without records adds no security.
    const SkippedSymbols empty = {{"EMPTY", "no records in EMPTY.csv"}};
    // Leading and trailing spaces add no empty symbol, unlike the doubled space between two
    // symbols in the skipped-symbols test.
    EXPECT_EQ(Convert("  BBB AAA EMPTY WEEK "), empty);

    // MASTER's first two bytes count its securities; the file is a 53-byte header plus one 53-byte
    // record per security, and EMASTER is built the same way with 192 bytes.
    EXPECT_EQ(U16At(Read("MASTER"), 0), 3u);
    EXPECT_EQ(Read("MASTER").size(), 53u * 4);
    EXPECT_EQ(Read("EMASTER").size(), 192u * 4);
    // A data file is made of 28-byte slots, the first being a header, so two records take 84
    // bytes; the field at offset 2 counts the slots including the header, here 3.
    const std::string bbb = Read("F1.DAT");
    ASSERT_EQ(bbb.size(), 84u);
    EXPECT_EQ(U16At(bbb, 2), 3u);
    // The first record starts at byte 28 and holds date, open, high, low, close, volume and open
    // interest as seven MBF floats, carrying the halved prices and 4821300 / 100.
    EXPECT_EQ(test::Hex(bbb.substr(28, 28)), test::Hex(Mbf(1050228.0f) + Mbf(10.0f) + Mbf(11.0f) + Mbf(9.0f) +
                                                       Mbf(10.0f) + Mbf(48213.0f) + Mbf(0.0f)));
    EXPECT_EQ(Read("F2.DAT").substr(28, 4), Mbf(1261210.0f));
    // WEEK's three weekly records plus the header.
    EXPECT_EQ(Read("F3.DAT").size(), 28u * 4);
    EXPECT_FALSE(std::filesystem::exists(out / "F4.DAT"));
    // Dates and the letter "D" in the master records, even for weekly data.
    const std::string master = Read("MASTER");
    // A MASTER record begins at 53 times its number; the symbol sits at offset 7, the first and
    // last dates as MBF at 25 and 29, and the period letter at 33.
    EXPECT_EQ(master.substr(53 + 25, 9), Mbf(1050228.0f) + Mbf(1050301.0f) + "D");
    EXPECT_EQ(master.substr(53 + 7, 3), "BBB");
    EXPECT_EQ(master[53 * 3 + 33], 'D');
    // EMASTER records carry their own period letter at offset 60, checked here for the third
    // security, WEEK.
    EXPECT_EQ(Read("EMASTER")[192 * 3 + 60], 'D');

    // The folder must read back through MetaLib, which reports dates as full years: 20261210 for
    // the stored 1261210.
    MetaLib lib;
    ASSERT_TRUE(lib.OpenFolder(out));
    const auto securities = lib.ListSecurities();
    ASSERT_EQ(securities.size(), 3u);
    EXPECT_EQ(securities[1].symbol, "AAA");
    EXPECT_EQ(securities[1].firstDate, 20261210);
}

// An unchanged source and the same symbol repeated in another case must leave every file byte for
// byte, with nothing skipped.
TEST_F(MetaStockConversionTest, SecondConversionWithoutNewDataChangesNoByte) {
    data.Write("IBM.csv", DataFile({"28-Feb-05,1,2,0.5,1.5,100,1.5", "1-Mar-05,2,3,1,2,200,2"}));
    ASSERT_TRUE(Convert("IBM").empty());
    const auto before = Snapshot();
    EXPECT_TRUE(Convert("IBM ibm").empty());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(MetaStockConversionTest, LaterConversionAppendsNewDaysAndRewritesTheLastOne) {
    // The second source below changes the last stored day, adds an empty line and then three new
    // days.
    data.Write("IBM.csv",
               DataFile({"28-Feb-05,1,1,1,1,100,1", "1-Mar-05,2,2,2,2,200,2", "2-Mar-05,3,3,3,3,300,3"}));
    ASSERT_TRUE(Convert("IBM").empty());
    const std::string first = Read("F1.DAT");
    data.Write("IBM.csv", DataFile({"28-Feb-05,1,1,1,1,100,1", "1-Mar-05,2,2,2,2,200,2",
                                    "2-Mar-05,3.5,3.5,3.5,3.5,350,3.5", "", "3-Mar-05,4,4,4,4,400,4",
                                    "4-Mar-05,5,5,5,5,500,5", "7-Mar-05,6,6,6,6,600,6"}));
    ASSERT_TRUE(Convert("IBM").empty());
    const std::string second = Read("F1.DAT");
    // Three old records, the last one rewritten, plus three new ones and the header make 7 slots.
    ASSERT_EQ(second.size(), 28u * 7);
    EXPECT_EQ(U16At(second, 2), 7u);
    // Bytes 4 to 84 cover the rest of the header and the first two records; only the first four
    // header bytes, which hold the counts, may change.
    EXPECT_EQ(second.substr(4, 28 * 3 - 4), first.substr(4, 28 * 3 - 4));
    EXPECT_EQ(second.substr(28 * 3, 8), Mbf(1050302.0f) + Mbf(3.5f));
    EXPECT_EQ(second.substr(28 * 6, 8), Mbf(1050307.0f) + Mbf(6.0f));
    // MASTER's last date follows the new last day, 7-Mar-05.
    EXPECT_EQ(Read("MASTER").substr(53 + 25, 8), Mbf(1050228.0f) + Mbf(1050307.0f));
    EXPECT_EQ(Read("EMASTER").substr(192 + 72, 4), std::string("\x18\x36\x80\x49", 4)); // 1050307.0f
}

TEST_F(MetaStockConversionTest, DataFileNamedInSmallLettersIsTheOneUpdated) {
    data.Write("IBM.csv", DataFile({"28-Feb-05,1,1,1,1,100,1", "1-Mar-05,2,2,2,2,200,2"}));
    ASSERT_TRUE(Convert("IBM").empty());
    // The data file the folder holds may be named in lower case; the run must update that file
    // rather than make an upper-case twin.
    std::filesystem::rename(out / "F1.DAT", out / "f1.dat");
    data.Write("IBM.csv",
               DataFile({"28-Feb-05,1,1,1,1,100,1", "1-Mar-05,2,2,2,2,200,2", "2-Mar-05,3,3,3,3,300,3"}));
    EXPECT_TRUE(Convert("IBM").empty());
    // Three records plus the header.
    EXPECT_EQ(Read("f1.dat").size(), 28u * 4);
    EXPECT_FALSE(std::filesystem::exists(out / "F1.DAT"));
}

TEST_F(MetaStockConversionTest, ReadjustedHistoryIsRewrittenNotExtended) {
    // Stored days whose values no longer match the source are not kept; the whole file is written
    // again from the source.
    data.Write("IBM.csv", DataFile({"28-Feb-05,10,10,10,10,100,10", "1-Mar-05,20,20,20,20,200,20"}));
    ASSERT_TRUE(Convert("IBM").empty());
    // A 2:1 split: the new download holds halved prices for the old days.
    data.Write("IBM.csv", DataFile({"28-Feb-05,5,5,5,5,200,5", "1-Mar-05,10,10,10,10,400,10",
                                    "2-Mar-05,11,11,11,11,400,11"}));
    ASSERT_TRUE(Convert("IBM").empty());
    const std::string rewritten = Read("F1.DAT");
    // Three records plus the header, and the first day now opens at 5.
    ASSERT_EQ(rewritten.size(), 28u * 4);
    EXPECT_EQ(U16At(rewritten, 2), 4u);
    EXPECT_EQ(rewritten.substr(28, 8), Mbf(1050228.0f) + Mbf(5.0f));
    // A history that no longer starts at the stored first day is rewritten as well.
    data.Write("IBM.csv", DataFile({"1-Mar-05,10,10,10,10,400,10", "2-Mar-05,11,11,11,11,400,11"}));
    ASSERT_TRUE(Convert("IBM").empty());
    // Two records plus the header, and MASTER's first date moves to 1-Mar-05.
    EXPECT_EQ(Read("F1.DAT").size(), 28u * 3);
    EXPECT_EQ(Read("MASTER").substr(53 + 25, 8), Mbf(1050301.0f) + Mbf(1050302.0f));
}

TEST_F(MetaStockConversionTest, UnusableSymbolsAreSkippedWithTheirReason) {
    data.Write("IBM.csv", DataFile({"28-Feb-05,1,1,1,1,100,1"}));
    data.Write("ABCDEFGHIJKLMNOP.csv", DataFile({"28-Feb-05,1,1,1,1,100,1"}));
    data.Write("ABCDEFGHIJKLMNXY.csv", DataFile({"28-Feb-05,2,2,2,2,100,2"}));
    // The two spaces after IBM give an empty symbol, ../IBM is reported as having no data file,
    // and the two long symbols share their first 14 characters, so the second collides with the
    // first.
    const SkippedSymbols skipped = Convert("IBM  NONE ../IBM ABCDEFGHIJKLMNOP ABCDEFGHIJKLMNXY");
    const SkippedSymbols expected = {
        {"", "empty symbol"},
        {"NONE", "no data file"},
        {"../IBM", "no data file"},
        {"ABCDEFGHIJKLMNXY", "collision with ABCDEFGHIJKLMNOP: a MetaStock folder keeps only the first 14 "
                             "characters of a symbol"}};
    EXPECT_EQ(skipped, expected);
    // The long symbol is found by its stored form on a second run and not registered again.
    EXPECT_TRUE(Convert("ABCDEFGHIJKLMNOP").empty());
    // EMASTER still counts two securities, IBM and the long symbol.
    EXPECT_EQ(U16At(Read("EMASTER"), 0), 2u);

    // Listed, but its data file is gone: reported, never registered a second time.
    std::filesystem::remove(out / "F1.DAT");
    const SkippedSymbols missing = Convert("IBM");
    ASSERT_EQ(missing.size(), 1u);
    // The message gives the full path of the missing file, and the master counts show no new
    // security was added for IBM.
    EXPECT_EQ(missing[0].reason, "data file missing: " + (out / "F1.DAT").string());
    EXPECT_EQ(U16At(Read("EMASTER"), 0), 2u);
    EXPECT_EQ(U16At(Read("MASTER"), 0), 2u);
    // An empty list still yields one skipped entry rather than being ignored.
    EXPECT_TRUE(Convert("").size() == 1u);
}

TEST_F(MetaStockConversionTest, UnreadableLinesBecomeNoRecords) {
    // A line with too few fields and a line whose date is 0 are dropped, leaving the valid middle
    // line as the only record.
    test::WriteFile(data / "AAA.csv", DataFile({"x,1,2", "10-Dec-26,1,1,1,1,100,1", "0,0,0,0,0,0,0"}));
    ASSERT_EQ(Convert("AAA"), SkippedSymbols{});
    MetaLib library;
    ASSERT_TRUE(library.OpenFolder(out));
    const auto read = library.ReadRecordsOf("AAA");
    ASSERT_TRUE(read);
    const std::vector<DataRecord>& records = read.Value();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date, 1261210);
}

// The data files are read ahead on worker threads; what the run makes of them must still be what
// one symbol at a time makes: the same files and numbers, the same messages in the same order.
TEST_F(MetaStockConversionTest, ManySymbolsInOneRunGiveWhatOneAtATimeGives) {
    // The sources vary with i: i % 7 == 3 has no file, i % 9 == 8 holds only the header, and i % 5
    // == 1 gets one bad line at index i % 4, so the report mixes all three kinds.
    std::vector<std::string> symbols;
    for (int i = 0; i < 40; ++i) {
        const std::string symbol = "S" + std::to_string(i);
        symbols.push_back(symbol);
        if (i % 7 == 3)
            continue; // no data file
        std::vector<std::string> lines;
        // For i = 0 and day = 1 the line reads 1-Feb-05,1.25,91,1.5,2.0,1001,1.5, whose adjusted
        // close differs from the close, so its prices are scaled.
        for (int day = 1; day <= 28; ++day)
            lines.push_back(std::to_string(day) + "-Feb-05," + std::to_string(i + day) + ".25,9" +
                            std::to_string(day) + ",1.5,2." + std::to_string(i) + ",100" +
                            std::to_string(day) + "," + std::to_string(day) + ".5");
        if (i % 5 == 1)
            lines.insert(lines.begin() + i % 4, "bad line " + symbol);
        std::string text(kHeader);
        for (const std::string& line : lines)
            text += "\r\n" + line;
        data.Write(symbol + ".csv", i % 9 == 8 ? std::string(kHeader) : text);
    }
    std::string list;
    for (const std::string& symbol : symbols)
        list += symbol + " ";
    // One run over all forty symbols; its notes and files are kept before the folder is removed
    // and rebuilt one symbol per run.
    const SkippedSymbols together = Convert(list);
    const auto notesTogether = last.notes;
    const auto filesTogether = Snapshot();

    std::filesystem::remove_all(out);
    SkippedSymbols oneByOne;
    std::vector<std::string> notesOneByOne;
    for (const std::string& symbol : symbols) {
        for (SkippedSymbol& skipped : Convert(symbol))
            oneByOne.push_back(std::move(skipped));
        // Each single run's notes are appended in list order, so they can be compared with the
        // combined run's order.
        notesOneByOne.insert(notesOneByOne.end(), last.notes.begin(), last.notes.end());
    }
    EXPECT_EQ(together, oneByOne);
    EXPECT_EQ(notesTogether, notesOneByOne);
    // S1 is the first symbol with a bad line, since 1 % 5 == 1 and S0 has none.
    EXPECT_EQ(notesTogether.front(), "1 unreadable line skipped in S1.csv");
    EXPECT_EQ(filesTogether.size(), Snapshot().size());
    EXPECT_TRUE(filesTogether == Snapshot());
}

// A file of five bytes named master in lower case is taken as the folder's MASTER, so the run
// refuses the folder instead of adding an upper-case MASTER beside it.
TEST_F(MetaStockConversionTest, DamagedFolderIsNeverOverwritten) {
    data.Write("IBM.csv", DataFile({"28-Feb-05,1,1,1,1,100,1"}));
    std::filesystem::create_directories(out);
    test::WriteFile(out / "master", "short");
    const SkippedSymbols skipped = Convert("IBM");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].reason,
              "cannot open MetaStock folder " + out.string() + ": MASTER is shorter than its header");
    EXPECT_EQ(Read("master"), "short");
    EXPECT_FALSE(std::filesystem::exists(out / "MASTER"));
}

// MASTER lists at most 255 securities; the 256th goes to XMASTER only, and its data file gets the
// .MWD extension.
TEST_F(MetaStockConversionTest, TheTwoHundredFiftySixthSecurityGoesToXmaster) {
    std::string symbols;
    for (int i = 1; i <= 256; ++i) {
        const std::string symbol = "S" + std::to_string(i);
        data.Write(symbol + ".csv", DataFile({"28-Feb-05,1,1,1,1,100,1"}));
        symbols += symbol + " ";
    }
    EXPECT_TRUE(Convert(symbols).empty());
    // One record plus the header: two 28-byte slots.
    EXPECT_EQ(Read("F256.MWD").size(), 56u);
    const std::string x = Read("XMASTER");
    // A 150-byte header plus one 150-byte record, whose first and last dates are plain 32-bit
    // yyyymmdd values at 80 and 116, with the period letter at 62.
    ASSERT_EQ(x.size(), 300u);
    EXPECT_EQ(test::U32At(x, 150 + 80), 20050228u);
    EXPECT_EQ(test::U32At(x, 150 + 116), 20050228u);
    EXPECT_EQ(x[150 + 62], 'D');
}

} // namespace
// A run stopped after two of four securities leaves a folder that lists exactly those two.
TEST_F(MetaStockConversionTest, CancelledRunLeavesAWholeFolderOfTheSecuritiesDone) {
    for (const char* symbol : {"AAA", "BBB", "CCC", "DDD"})
        data.Write(std::string(symbol) + ".csv", DataFile({"28-Feb-05,1,2,0.5,1.5,100,1.5"}));
    test::StoppingConversion twoOfFour(2);
    const ConversionReport report =
        MetaStockConversion(data.Path()).Convert({"AAA", "BBB", "CCC", "DDD"}, out, twoOfFour);
    // The folder and the report agree: two securities converted, and the last progress report
    // reads 2 of 4.
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.converted, 2u);
    EXPECT_EQ(twoOfFour.reports.back(), (std::pair<std::int64_t, std::int64_t>{2, 4}));
    MetaLib library;
    ASSERT_TRUE(library.OpenFolder(out));
    const auto securities = library.ListSecurities();
    ASSERT_EQ(securities.size(), 2u);
    EXPECT_EQ(securities[0].symbol, "AAA");
    EXPECT_EQ(securities[1].symbol, "BBB");
}

} // namespace tessaly
