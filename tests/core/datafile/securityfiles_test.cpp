// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datafile.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/securityrow.h"
#include "core/datafile/textfile.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// The suffix test is case-sensitive: ".csv" and ".csvx" pass, while "IBM.CSV" and a name that only
// contains ".csv" fail. The symbol is what comes before the suffix, upper-cased, with any inner
// dots kept.
TEST(SecurityFileNameTest, TheCsvTest) {
    EXPECT_TRUE(IsSecurityFileName("IBM.csv"));
    EXPECT_TRUE(IsSecurityFileName("ibm.csv"));
    EXPECT_TRUE(IsSecurityFileName("EURUSD$.csvx"));
    EXPECT_TRUE(IsSecurityFileName("BRK.B.csv"));
    EXPECT_FALSE(IsSecurityFileName("IBM.CSV"));
    EXPECT_FALSE(IsSecurityFileName("ibm.csv.bak"));
    EXPECT_FALSE(IsSecurityFileName("notes.txt"));
    EXPECT_FALSE(IsSecurityFileName("csv"));
    EXPECT_EQ(SymbolFromFileName("ibm.csv"), "IBM");
    EXPECT_EQ(SymbolFromFileName("brk.b.csv"), "BRK.B");
    EXPECT_EQ(SymbolFromFileName("averyverylongsymbol.csv"), "AVERYVERYLONGSYMBOL");
}

// Punctuation and spaces are allowed in a symbol. Empty symbols, "." and "..", both path
// separators and control characters (DEL among them) are refused.
TEST(SecurityFileNameTest, SafeSymbols) {
    for (const char* symbol : {"IBM", "^GSPC", "M&M.NS", "$EURUSD", "BRK-B", "A B"})
        EXPECT_TRUE(IsSafeSymbol(symbol)) << symbol;
    for (const char* symbol : {"", ".", "..", "a/b", "a\\b", "a\tb", "a\nb", "\x7f"})
        EXPECT_FALSE(IsSafeSymbol(symbol)) << symbol;
    // The three-character constructor keeps the embedded NUL; built from a plain C string, the
    // symbol would end before it.
    EXPECT_FALSE(IsSafeSymbol(std::string("a\0b", 3)));
}

// Unlike IsSecurityFileName, the lookup ignores case in both the symbol and the suffix. An unsafe
// symbol such as "../x" is never found.
TEST(SecurityFileNameTest, FindsDataFilesWhateverTheirCase) {
    test::TempFolder folder;
    folder.Write("ibm.CSV", "x");
    folder.Write("MSFT.csv", "x");
    EXPECT_EQ(FindSecurityFile(folder.Path(), "IBM")->filename(), "ibm.CSV");
    EXPECT_EQ(FindSecurityFile(folder.Path(), "msft")->filename(), "MSFT.csv");
    EXPECT_FALSE(FindSecurityFile(folder.Path(), "DELL"));
    EXPECT_FALSE(FindSecurityFile(folder.Path(), "../x"));
}

// An empty data file is still listed. A ".txt" file, an upper-case ".CSV" name and a folder named
// like a data file are all left out.
TEST(SecurityRowTest, ListsOnlyDataFilesWithTheirValues) {
    test::TempFolder folder;
    folder.Write(
        "ibm.csv",
        "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-05,1,1,1,2,5,2\r\n4-Jan-05,2,2,2,1,5,1");
    folder.Write("msft.csv", "");
    folder.Write("notes.txt", "");
    folder.Write("IBM.CSV", "");
    std::filesystem::create_directory(folder / "dir.csv");
    auto names = ListSecurityFileNames(folder.Path());
    // Folder listing order is not fixed, so both sides are sorted before comparing.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"ibm.csv", "msft.csv"}));

    const auto row = ReadSecurityRow(folder / "ibm.csv", true);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->symbol, "IBM");
    EXPECT_EQ(row->fileName, "ibm.csv");
    EXPECT_EQ(row->periodicity, Periodicity::Daily);
    // A listed date keeps the text exactly as in the file, together with the calendar date parsed
    // from it.
    EXPECT_EQ(row->firstDate, (ListedDate{"3-Jan-05", 2005y / 1 / 3}));
    EXPECT_EQ(row->lastDate, (ListedDate{"4-Jan-05", 2005y / 1 / 4}));
    EXPECT_EQ(row->trend, "+-===");
    EXPECT_EQ(row->records, 2);
    // A missing file gives no row at all, not a row with empty fields.
    EXPECT_FALSE(ReadSecurityRow(folder / "missing.csv"));
}

// A FIFO, a socket or a device named like a data file would hold a reader until a writer comes (or
// forever): the listing names it apart, and no reader opens it. A link to a data file is one.
TEST(SecurityRowTest, EntryThatIsNoRegularFileIsNeverOpened) {
    test::TempFolder folder;
    const std::string data = "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-05,1,1,1,2,5,2";
    folder.Write("IBM.csv", data);
    std::filesystem::create_symlink(folder / "IBM.csv", folder / "LINK.csv");
    // This link points at a file that does not exist.
    std::filesystem::create_symlink(folder / "gone", folder / "GONE.csv");
    const std::filesystem::path fifo = folder / "Z.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open here, so that a reader that waits for a writer finds one instead of hanging the test.
    const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);

    // Entries named like data files are split into two lists. Regular files, and links that lead
    // to one, go in `files`. The FIFO and the dangling link go in `unusual`.
    SecurityFileNames names = ScanSecurityFileNames(folder.Path());
    std::sort(names.files.begin(), names.files.end());
    std::sort(names.unusual.begin(), names.unusual.end());
    EXPECT_EQ(names.files, (std::vector<std::string>{"IBM.csv", "LINK.csv"}));
    EXPECT_EQ(names.unusual, (std::vector<std::string>{"GONE.csv", "Z.csv"}));
    // ListSecurityFileNames returns only the `files` side of the scan.
    EXPECT_EQ(ListSecurityFileNames(folder.Path()).size(), 2u);
    EXPECT_EQ(NotRegularText("Z.csv"), "Z.csv: not a regular file");

    // The FIFO is refused both by the row reader and by TextFile, which reports it as not regular
    // instead of opening it.
    EXPECT_FALSE(ReadSecurityRow(fifo, true));
    TextFile text(fifo);
    EXPECT_FALSE(text.IsOpen());
    EXPECT_TRUE(text.NotRegular());
    EXPECT_FALSE(IsLibraryDataFile(fifo));
    ASSERT_TRUE(ReadSecurityRow(folder / "LINK.csv"));
    EXPECT_EQ(ReadSecurityRow(folder / "LINK.csv")->lastDate.text, "3-Jan-05");
    EXPECT_TRUE(TextFile(folder / "LINK.csv").IsOpen());
    EXPECT_FALSE(TextFile(folder / "LINK.csv").NotRegular());
    ::close(held);
}

} // namespace
} // namespace tessaly
