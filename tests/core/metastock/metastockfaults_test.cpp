// SPDX-License-Identifier: GPL-3.0-or-later
// The faults a MetaStock conversion must never commit, each on a folder a strict reader checks.
#include "core/base/symbollist.h"
#include "core/datafile/folderlock.h"
#include "core/metastock/littleendian.h"
#include "core/metastock/mbf.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastock_support.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/metastockdates.h"
#include "support/casename.h"
#include "support/heldfifo.h"
#include "support/strictmetastockreader.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <set>

namespace tessaly {
namespace {

// One line per day from firstDay to firstDay + days - 1 in March 2005, each price being price +
// day printed by std::to_string, so Source(1, 2) gives 1-Mar-05,2.000000,... and
// 2-Mar-05,3.000000,...; the close always equals the adjusted close, so no factor applies.
std::string Source(int firstDay, int days, double price = 1.0) {
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    for (int day = firstDay; day < firstDay + days; ++day) {
        const std::string p = std::to_string(price + day);
        text += "\r\n" + std::to_string(day) + "-Mar-05," + p + "," + p + "," + p + "," + p + ",100," + p;
    }
    return text;
}

// The same setup as the conversion tests, plus checks against the strict reader and helpers that
// damage folder files in place.
class MetaStockFaultTest : public testing::Test {
protected:
    SkippedSymbols Convert(std::string_view symbols) {
        last = ConvertToMetaStock(SplitSymbolList(symbols), data.Path(), out);
        return last.skipped;
    }
    // Reads the folder through the strict reader and fails the test on any problem it names,
    // returning the records by symbol; datesAgree is passed through, and every call in these tests
    // leaves it true.
    std::map<std::string, std::vector<DataRecord>> Strict(bool datesAgree = true) {
        std::string problem;
        auto securities = test::ReadStrictly(out, problem, datesAgree);
        EXPECT_EQ(problem, "");
        return securities;
    }
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            files[entry.path().filename().string()] = test::ReadFile(entry.path());
        return files;
    }
    // Overwrites a little-endian 16-bit field of a folder file in place, faking a damaged or stale
    // count.
    void SetU16(std::string_view file, std::size_t offset, std::uint16_t value) {
        std::string bytes = test::ReadFile(out / std::string(file));
        metastock::WriteU16(reinterpret_cast<std::uint8_t*>(bytes.data()) + offset, value);
        test::WriteFile(out / std::string(file), bytes);
    }
    // True if some skipped entry for the symbol has a reason containing the text; as a substring
    // match, tests need neither the whole message nor the entries' order.
    bool Mentions(const SkippedSymbols& skipped, std::string_view symbol, std::string_view text) {
        for (const SkippedSymbol& entry : skipped)
            if (entry.symbol == symbol && entry.reason.find(text) != std::string::npos)
                return true;
        return false;
    }

    test::ScopedClock clock{test::TestClock()};
    test::TempFolder data;
    test::TempFolder output;
    std::filesystem::path out = output / "metastock";
    ConversionReport last;
};

// The third data file is replaced by a link to a copy outside the folder; growing C must then be
// refused and the copy must keep its 3 records plus header.
TEST_F(MetaStockFaultTest, SymlinkedDataFileIsNotWrittenThrough) {
    for (const char* symbol : {"A", "B", "C"})
        data.Write(std::string(symbol) + ".csv", Source(1, 3));
    ASSERT_TRUE(Convert("A B C").empty());
    const test::TempFolder elsewhere;
    const auto outside = elsewhere.Write("outside.dat", test::ReadFile(out / "F3.DAT"));
    std::filesystem::remove(out / "F3.DAT");
    std::filesystem::create_symlink(outside, out / "F3.DAT");
    data.Write("C.csv", Source(1, 5));

    const SkippedSymbols skipped = Convert("C");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].reason.find("F3.DAT"), std::string::npos) << skipped[0].reason;
    EXPECT_NE(skipped[0].reason.find("symbolic link"), std::string::npos) << skipped[0].reason;
    EXPECT_EQ(test::ReadFile(outside).size(), 28u * 4);
    EXPECT_TRUE(std::filesystem::is_symlink(out / "F3.DAT"));
}

// Sources A to D hold 2 to 5 days. After three securities, the field at offset 2 of both master
// files is lowered to 1, and D must still not be put onto a number already in use.
TEST_F(MetaStockFaultTest, LowHighestNumberFieldKeepsEveryHistory) {
    for (const char* symbol : {"A", "B", "C", "D"})
        data.Write(std::string(symbol) + ".csv", Source(1, 2 + symbol[0] - 'A'));
    ASSERT_TRUE(Convert("A B C").empty());
    const auto before = Strict();
    SetU16("MASTER", 2, 1);
    SetU16("EMASTER", 2, 1);
    ASSERT_TRUE(Convert("D").empty());
    auto after = Strict();
    // All four securities read back: A, B and C exactly as before, and D with its five days.
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after["D"].size(), 5u);
    after.erase("D");
    EXPECT_EQ(after, before);
}

// ABC and abc differ only in case, and the two 18-character symbols agree on their first 14
// characters; the base prices 10, 20, 30 and 40 show which history was stored.
TEST_F(MetaStockFaultTest, SymbolsDifferingInCaseOrBeyondTheStoredWidthStayApart) {
    data.Write("ABC.csv", Source(1, 2, 10));
    data.Write("abc.csv", Source(1, 3, 20));
    data.Write("ABCDEFGHIJKLMNOPQ1.csv", Source(1, 2, 30));
    data.Write("ABCDEFGHIJKLMNOPQ2.csv", Source(1, 3, 40));
    const SkippedSymbols first = Convert("ABC abc ABCDEFGHIJKLMNOPQ1 ABCDEFGHIJKLMNOPQ2");
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(Mentions(first, "abc", "collision with ABC"));
    EXPECT_TRUE(Mentions(first, "ABCDEFGHIJKLMNOPQ2", "collision with ABCDEFGHIJKLMNOPQ1"));
    const auto stored = Strict();

    // A later run of the other symbol alone finds the stored one and reports it, too.
    const SkippedSymbols second = Convert("abc ABCDEFGHIJKLMNOPQ2");
    // Mentions matches substrings, so the second check also accepts a shorter stored form of the
    // first symbol in the message.
    EXPECT_TRUE(Mentions(second, "abc", "collision with ABC"));
    EXPECT_TRUE(Mentions(second, "ABCDEFGHIJKLMNOPQ2", "collision with ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(Strict(), stored);
    // ABC keeps its own two days, not abc's three.
    EXPECT_EQ(stored.at("ABC").size(), 2u);
}

// A source that now starts earlier, with days 1 to 29 instead of 10 to 29, must replace the stored
// history rather than be appended to it.
TEST_F(MetaStockFaultTest, HistoriesExtendedBackwardsOrCorrectedReachTheFolder) {
    data.Write("IBM.csv", Source(10, 20));
    ASSERT_TRUE(Convert("IBM").empty());
    data.Write("IBM.csv", Source(1, 29));
    ASSERT_TRUE(Convert("IBM").empty());
    auto stored = Strict();
    ASSERT_EQ(stored["IBM"].size(), 29u);
    EXPECT_EQ(stored["IBM"].front().date, 1050301);

    // A correction in the middle, at one of the sampled records, replaces the history as well.
    std::string corrected = Source(1, 29);
    // Day 17 is priced 1 + 17 = 18; its open becomes 99, which lands at record index 16.
    const std::string day = "\r\n17-Mar-05,18.000000,";
    corrected.replace(corrected.find(day), day.size(), "\r\n17-Mar-05,99,");
    data.Write("IBM.csv", corrected);
    ASSERT_TRUE(Convert("IBM").empty());
    stored = Strict();
    EXPECT_EQ(stored["IBM"][16].open, 99.0f);
}

// A folder copied after its sources were written looks newer than they are; a re-run still compares
// each source's latest days with the stored ones and takes a correction among them.
TEST_F(MetaStockFaultTest, CorrectionAmongTheLatestDaysReachesACopiedFolder) {
    data.Write("A.csv", Source(1, 3));
    data.Write("IBM.csv", Source(1, 29));
    ASSERT_TRUE(Convert("A IBM").empty());
    std::string corrected = Source(1, 29);
    const std::string day = "\r\n27-Mar-05,28.000000,";
    corrected.replace(corrected.find(day), day.size(), "\r\n27-Mar-05,99,");
    data.Write("IBM.csv", corrected);
    // Every folder file is made an hour newer than now, so file times alone would call the sources
    // unchanged.
    const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
    for (const auto& entry : std::filesystem::directory_iterator(out))
        std::filesystem::last_write_time(entry.path(), later);
    const auto before = Strict();

    ASSERT_TRUE(Convert("A IBM").empty());
    auto after = Strict();
    // Day 27, at index 26, carries the correction, while A stays exactly as it was.
    EXPECT_EQ(after["IBM"][26].open, 99.0f);
    EXPECT_EQ(after["A"], before.at("A"));
}

// A longer history, whose re-run reads only the source's two ends when its lines are of the usual
// length: a correction at its latest, its first or any of its recent days is taken like any other,
// and an unchanged one is left byte for byte, whatever the length of the lines.
struct LongHistoryCase {
    // The case name shown by gtest, through PrintTo and NameFrom.
    const char* what;
    std::size_t padding; // zeros added to each price, which lengthen every line
    int corrected;       // the line corrected, counted from the first record
};

// Prints only the name, so a failure shows which case failed.
void PrintTo(const LongHistoryCase& c, std::ostream* out) {
    *out << c.what;
}

class MetaStockLongHistoryTest : public MetaStockFaultTest,
                                 public testing::WithParamInterface<LongHistoryCase> {};

std::string LongSource(std::size_t padding, int corrected) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    for (int line = 0; line < 300; ++line) {
        const std::string p = std::to_string(1 + line) + "." + std::string(padding, '0');
        const std::string open = line == corrected ? "99" : p;
        text += "\r\n" + std::to_string(1 + line % 28) + "-" + kMonths[line / 28] + "-05," + open + "," + p +
                "," + p + "," + p + ",100," + p;
    }
    return text;
}

// An unchanged rerun must leave every file as it was; then the correction is written, the folder
// is made newer than the source, and the rerun must still take the corrected open.
TEST_P(MetaStockLongHistoryTest, CorrectionReachesACopiedFolder) {
    const LongHistoryCase& c = GetParam();
    data.Write("IBM.csv", LongSource(c.padding, -1));
    ASSERT_TRUE(Convert("IBM").empty());
    const auto unchanged = Snapshot();
    ASSERT_TRUE(Convert("IBM").empty());
    EXPECT_EQ(Snapshot(), unchanged);

    data.Write("IBM.csv", LongSource(c.padding, c.corrected));
    const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
    for (const auto& entry : std::filesystem::directory_iterator(out))
        std::filesystem::last_write_time(entry.path(), later);
    ASSERT_TRUE(Convert("IBM").empty());
    const auto stored = Strict();
    ASSERT_EQ(stored.at("IBM").size(), 300u);
    EXPECT_EQ(stored.at("IBM")[static_cast<std::size_t>(c.corrected)].open, 99.0f);
}

// Four corrections with usual lines at the last, the first and two recent indexes, and two with 40
// or 600 padding zeros that make every line far longer than usual.
INSTANTIATE_TEST_SUITE_P(MetaStock, MetaStockLongHistoryTest,
                         testing::Values(LongHistoryCase{"usual lines, latest day", 2, 299},
                                         LongHistoryCase{"usual lines, first day", 2, 0},
                                         LongHistoryCase{"usual lines, a recent day", 2, 290},
                                         LongHistoryCase{"usual lines, the oldest recent day", 2, 236},
                                         LongHistoryCase{"long lines, latest day", 40, 299},
                                         LongHistoryCase{"long first line, first day", 600, 0}),
                         test::NameFrom<&LongHistoryCase::what>());

// Two securities are stored, then B's entries in both master files are pointed at A's file number,
// and B's source grows so the run has something to write.
TEST_F(MetaStockFaultTest, DuplicateFileNumbersStopTheFolderUntouched) {
    data.Write("A.csv", Source(1, 2));
    data.Write("B.csv", Source(1, 3));
    ASSERT_TRUE(Convert("A B").empty());
    // EMASTER's second record at offset 2 and MASTER's second record at byte 0 both now give file
    // number 1, the same as A.
    SetU16("EMASTER", 192 * 2 + 2, 1);
    std::string master = test::ReadFile(out / "MASTER");
    master[53 * 2] = 1;
    test::WriteFile(out / "MASTER", master);
    data.Write("B.csv", Source(1, 6));
    const auto before = Snapshot();

    const SkippedSymbols skipped = Convert("A B");
    EXPECT_TRUE(Mentions(skipped, "B", "F1.DAT is listed for both A and B"));
    // The run reports the clash and writes nothing, and MetaLib refuses B for the same reason.
    EXPECT_EQ(Snapshot(), before);
    MetaLib library;
    ASSERT_TRUE(library.OpenFolder(out));
    const MetaStockResult found = library.FindSecurity("B");
    ASSERT_FALSE(found);
    EXPECT_EQ(found.Error().text, "F1.DAT is listed for more than one security");
}

// A folder that does not open, or whose counts disagree with its contents, is left as it is.
TEST_F(MetaStockFaultTest, FolderThatDoesNotOpenOrDisagreesIsLeftAlone) {
    data.Write("A.csv", Source(1, 2));
    ASSERT_TRUE(Convert("A").empty());
    // F1.DAT's slot count now says 7 while the file holds 3 slots, two records plus the header.
    SetU16("F1.DAT", 2, 7);
    auto before = Snapshot();
    EXPECT_TRUE(Mentions(Convert("A"), "A", "A: F1.DAT counts 7 slots but holds 3"));
    EXPECT_EQ(Snapshot(), before);

    // With EMASTER gone the folder does not open, and nothing is created or replaced.
    std::filesystem::remove(out / "EMASTER");
    before = Snapshot();
    EXPECT_TRUE(
        Mentions(Convert("A"), "A", "cannot open MetaStock folder " + out.string() + ": EMASTER missing"));
    EXPECT_EQ(Snapshot(), before);
}

// A lock already held on the folder stops the run before it writes any file, leaving the folder
// empty.
TEST_F(MetaStockFaultTest, AnotherRunHoldingTheFolderStopsThisOne) {
    data.Write("A.csv", Source(1, 2));
    std::filesystem::create_directories(out);
    FolderLock lock;
    ASSERT_EQ(lock.TryLock(out), FolderLock::Result::Locked);
    EXPECT_TRUE(Mentions(Convert("A"), "A", "another run is updating " + out.string()));
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// A run removes the temporary files killed runs left in the folder, by the names this program gives
// them, and nothing else.
TEST_F(MetaStockFaultTest, RunRemovesTheTemporariesOfKilledRuns) {
    data.Write("A.csv", Source(1, 2));
    ASSERT_EQ(Convert("A"), SkippedSymbols{});
    const auto before = Snapshot();
    // The names in others differ from these by a six-letter or upper-case suffix, letters after
    // .new-, an empty suffix, an unknown base name or a missing leading dot, and all of them must
    // survive.
    const std::vector<std::string> killedRuns = {".F1.DAT.new-4242",      ".F2.DAT.tmp-abcd1234",
                                                 ".MASTER.tmp-0a1b2c3d",  ".EMASTER.tmp-zz99zz99",
                                                 ".XMASTER.tmp-abcdefgh", ".case.tmp-12345678"};
    const std::vector<std::string> others = {".MASTER.tmp-backup",  ".F1.DAT.new-mine",
                                             ".F1.DAT.new-",        ".EMASTER.tmp-ABCD1234",
                                             ".notes.tmp-abcd1234", "MASTER.tmp-abcd1234"};
    for (const std::string& name : killedRuns)
        test::WriteFile(out / name, "half");
    for (const std::string& name : others)
        test::WriteFile(out / name, "mine");
    data.Write("A.csv", Source(1, 3));
    ASSERT_EQ(Convert("A"), SkippedSymbols{});
    auto left = Snapshot();
    for (const std::string& name : others) {
        EXPECT_EQ(left[name], "mine") << name;
        left.erase(name);
    }
    // Once others are taken out, exactly the names of the earlier folder remain, so every
    // killed-run name was removed.
    EXPECT_EQ(left.size(), before.size());
    for (const auto& [name, content] : before)
        EXPECT_TRUE(left.contains(name)) << name;
}

// A source whose only line is unreadable counts as having no records; with NONE skipped as well,
// no folder is created.
TEST_F(MetaStockFaultTest, RunWithoutRecordsMakesNoFolder) {
    data.Write("EMPTY.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\r\nnot a date,1,1,1,1,1,1");
    EXPECT_EQ(Convert("NONE EMPTY").size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// 2-Mar-05 appears twice, so the whole source is refused before any folder is made.
TEST_F(MetaStockFaultTest, SourceWhoseDatesDoNotRiseIsSkipped) {
    data.Write("A.csv", Source(1, 2) + "\r\n2-Mar-05,5,5,5,5,5,5");
    EXPECT_TRUE(Mentions(Convert("A"), "A", "dates out of order or repeated in A.csv"));
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A bad price, a bad date and a zero date make three unreadable lines, reported in one note while
// the two good days are kept.
TEST_F(MetaStockFaultTest, UnreadableLinesAreSkippedAndCounted) {
    data.Write("MSFT.csv",
               Source(1, 2) + "\r\n3-Mar-05,x,1,1,1,1,1\r\nnot a date,1,1,1,1,1,1\r\n0,1,1,1,1,1,1");
    ASSERT_TRUE(Convert("MSFT").empty());
    EXPECT_EQ(last.notes, std::vector<std::string>{"3 unreadable lines skipped in MSFT.csv"});
    EXPECT_EQ(Strict()["MSFT"].size(), 2u);
}

// A crash between the data file and the master files leaves dates behind; the next run mends them.
TEST_F(MetaStockFaultTest, RerunMendsMasterDatesAndListing) {
    data.Write("A.csv", Source(1, 3));
    data.Write("B.csv", Source(1, 3));
    ASSERT_TRUE(Convert("A B").empty());
    // MASTER is saved while it lists A and B, before A grows to five days; it is then put back as
    // its header and A's older record with a count of 1, and EMASTER's last date for A is set back
    // to 3-Mar-05.
    const std::string master = test::ReadFile(out / "MASTER");
    data.Write("A.csv", Source(1, 5));
    ASSERT_TRUE(Convert("A").empty());
    test::WriteFile(out / "MASTER", master.substr(0, 53 * 2)); // as if killed before MASTER was replaced
    SetU16("MASTER", 0, 1);
    std::string emaster = test::ReadFile(out / "EMASTER");
    metastock::WriteIeee(reinterpret_cast<std::uint8_t*>(emaster.data()) + 192 + 72, 1050303.0f);
    test::WriteFile(out / "EMASTER", emaster);
    ASSERT_TRUE(Convert("A").empty());
    const auto stored = Strict();
    // A has all five days and B is listed again.
    EXPECT_EQ(stored.at("A").size(), 5u);
    EXPECT_EQ(stored.size(), 2u);
}

// A run killed after its data files were put in place leaves data files no master file lists; the
// next run numbers its securities as if they were not there, from F1, and fills MASTER first.
struct LeftOverCase {
    const char* what;
    int leftOvers; // F1.DAT and on
    // Securities to convert; above 255 the folder also needs XMASTER.
    int symbols;
};

void PrintTo(const LeftOverCase& c, std::ostream* out) {
    *out << c.what;
}

class MetaStockLeftOverTest : public MetaStockFaultTest, public testing::WithParamInterface<LeftOverCase> {};

// The leftovers are 56 bytes of x in a new folder that no master file lists; afterwards the folder
// holds exactly MASTER, EMASTER, one data file per symbol numbered from 1, and XMASTER when
// needed, so each leftover was replaced by the data file of the same number.
TEST_P(MetaStockLeftOverTest, LeftOverDataFilesNeverShiftTheNumbering) {
    MetaLib library;
    ASSERT_TRUE(library.CreateFolder(out));
    for (int i = 1; i <= GetParam().leftOvers; ++i)
        test::WriteFile(out / metastock::DataFileName(static_cast<std::uint32_t>(i)), std::string(56, 'x'));
    std::string symbols;
    std::set<std::string> expected = {"EMASTER", "MASTER"};
    for (int i = 1; i <= GetParam().symbols; ++i) {
        data.Write("S" + std::to_string(i) + ".csv", Source(1, 2, i));
        symbols += "S" + std::to_string(i) + " ";
        expected.insert(metastock::DataFileName(static_cast<std::uint32_t>(i)));
    }
    if (GetParam().symbols > 255)
        expected.insert("XMASTER");

    ASSERT_TRUE(Convert(symbols).empty());
    EXPECT_EQ(Strict().size(), static_cast<std::size_t>(GetParam().symbols));
    std::set<std::string> files;
    for (const auto& [name, bytes] : Snapshot())
        files.insert(name);
    EXPECT_EQ(files, expected);
    // MASTER lists at most 255 securities: 30 in the first case and 255 in the second.
    EXPECT_EQ(test::U16At(test::ReadFile(out / "MASTER"), 0),
              static_cast<std::uint32_t>(std::min(GetParam().symbols, 255)));
}

INSTANTIATE_TEST_SUITE_P(MetaStock, MetaStockLeftOverTest,
                         testing::Values(LeftOverCase{"twenty left over", 20, 30},
                                         LeftOverCase{"a full MASTER left over", 255, 260}),
                         test::NameFrom<&LeftOverCase::what>());

// A master file that is a link is not followed, and a FIFO is not waited on: each is named.
struct UnusualFileCase {
    const char* what;
    // Folder file replaced by the FIFO or the link.
    const char* file;
    bool fifo; // else a link to a file outside the folder
};

void PrintTo(const UnusualFileCase& c, std::ostream* out) {
    *out << c.what;
}

class MetaStockUnusualFileTest : public MetaStockFaultTest,
                                 public testing::WithParamInterface<UnusualFileCase> {};

// Both securities are stored first so the folder is whole, then A grows, so the run has to reach
// the replaced file.
TEST_P(MetaStockUnusualFileTest, IsNamedNeitherFollowedNorWaitedOn) {
    data.Write("A.csv", Source(1, 2));
    data.Write("B.csv", Source(1, 2));
    ASSERT_TRUE(Convert("A B").empty());
    data.Write("A.csv", Source(1, 4));
    const test::TempFolder elsewhere;
    const std::filesystem::path file = out / GetParam().file;
    const std::string before = test::ReadFile(file);
    const std::filesystem::path outside = elsewhere.Write("outside", before);
    // The FIFO is held open by the helper for the test; a link instead points at a copy of the
    // original bytes.
    std::unique_ptr<test::HeldFifo> fifo;
    if (GetParam().fifo) {
        fifo = std::make_unique<test::HeldFifo>(file);
        ASSERT_TRUE(fifo->IsOpen());
    } else {
        std::filesystem::remove(file);
        std::filesystem::create_symlink(outside, file);
    }
    // Expected reason: the file name, then how that file was refused.
    const std::string reason =
        std::string(GetParam().file) + ": " +
        (GetParam().fifo ? "not a regular file" : "a symbolic link, not written through");

    EXPECT_TRUE(Mentions(Convert("A"), "A", reason));
    // The outside copy is untouched, and the file stays a FIFO or a link as it was made.
    EXPECT_EQ(test::ReadFile(outside), before);
    EXPECT_EQ(std::filesystem::is_fifo(file), GetParam().fifo);
    EXPECT_EQ(std::filesystem::is_symlink(file), !GetParam().fifo);
}

INSTANTIATE_TEST_SUITE_P(MetaStock, MetaStockUnusualFileTest,
                         testing::Values(UnusualFileCase{"MASTER linked elsewhere", "MASTER", false},
                                         UnusualFileCase{"EMASTER linked elsewhere", "EMASTER", false},
                                         UnusualFileCase{"MASTER a FIFO", "MASTER", true},
                                         UnusualFileCase{"data file a FIFO", "F1.DAT", true}),
                         test::NameFrom<&UnusualFileCase::what>());

// A run killed between a new folder's EMASTER and its MASTER leaves EMASTER alone; the next run
// completes the folder.
TEST_F(MetaStockFaultTest, FolderWithoutMasterIsCompletedFromEmaster) {
    // MASTER is removed from a folder holding A and B; adding C must complete the folder from
    // EMASTER and keep B's three days.
    data.Write("A.csv", Source(1, 2));
    data.Write("B.csv", Source(1, 3));
    ASSERT_TRUE(Convert("A B").empty());
    std::filesystem::remove(out / "MASTER");
    data.Write("C.csv", Source(1, 4));
    ASSERT_TRUE(Convert("A B C").empty());
    const auto stored = Strict();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at("B").size(), 3u);
}

// The reasons messages give for a failed write, in the user's words.
TEST(MetaStockErrorReasonTest, NamesTheCommonFailures) {
    // ENOSPC and EDQUOT read as disk full, EACCES and EROFS as permission denied, and ELOOP as the
    // link message the unusual-file tests look for.
    EXPECT_EQ(metastock::ErrorReason(ENOSPC), "disk full");
    EXPECT_EQ(metastock::ErrorReason(EDQUOT), "disk full");
    EXPECT_EQ(metastock::ErrorReason(EACCES), "permission denied");
    EXPECT_EQ(metastock::ErrorReason(EROFS), "permission denied");
    EXPECT_EQ(metastock::ErrorReason(ELOOP), "a symbolic link, not written through");
}

} // namespace
} // namespace tessaly
