// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/symbols/symboldatabase.h"
#include "support/symbolfixture.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

using Symbols = std::vector<std::string>;

// Tests SymbolDatabase's reader on small texts: a fixture from SymbolDatabaseFixture read with
// both "\n" and "\r\n" line breaks, and hand-built texts with bad entry lines, counts past the end
// of the file, missing blocks and missing files. The type list has fixed positions: exchanges,
// FOREX, a sectors heading with its sectors, then index and ETF headings each with US and World
// lists. Groups(type) and Entries(type, group) are indexed by those positions and give empty lists
// outside them. SymbolsOf and IndustrySymbols turn entries and industry ranges into symbol lists
// to compare.
std::string Number(int n) {
    return std::to_string(n);
}

std::string Fixture(std::string_view lineBreak = "\n") {
    return test::SymbolDatabaseFixture(lineBreak);
}

Symbols SymbolsOf(const std::vector<SymbolEntry>& entries) {
    Symbols symbols;
    for (const auto& entry : entries)
        symbols.push_back(entry.symbol);
    return symbols;
}

// Gives "I" plus each number from first to first + count - 1, e.g. (119, 60) gives I119 to I178.
Symbols IndustrySymbols(int first, int count) {
    Symbols symbols;
    for (int n = first; n < first + count; ++n)
        symbols.push_back("I" + Number(n));
    return symbols;
}

class SymbolDatabaseFixtureTest : public testing::TestWithParam<std::string_view> {
protected:
    // Built from GetParam in the member initializer, so each test runs once with "\n" and once
    // with "\r\n".
    SymbolDatabase database_ = SymbolDatabase::FromText(Fixture(GetParam()));
};

TEST_P(SymbolDatabaseFixtureTest, TypeListHoldsTheFixedPositions) {
    // Two fixed entries, the sectors heading and nine sectors, then two headings with two lists
    // each: 18 in all.
    const Symbols expected{"Exchanges",  "FOREX",        "Sectors:",       "  Sector 1",   "  Sector 2",
                           "  Sector 3", "  Sector 4",   "  Sector 5",     "  Sector 6",   "  Sector 7",
                           "  Sector 8", "  Sector 9",   "Indices:",       "  US Markets", "  World Markets",
                           "ETFs:",      "  US Markets", "  World Markets"};
    EXPECT_EQ(database_.TypeEntries(), expected);
    const auto types = database_.Types();
    // Sectors start at type 3, so type 9 is the seventh sector.
    EXPECT_EQ(types[9].kind, SymbolListKind::Sector);
    EXPECT_EQ(types[9].sector, 7);
    EXPECT_EQ(types[17].kind, SymbolListKind::WorldEtfs);
}

TEST_P(SymbolDatabaseFixtureTest, GroupLists) {
    const auto groups0 = database_.Groups(0);
    ASSERT_EQ(groups0.size(), 11u);
    EXPECT_EQ(groups0.front(), "Market 1");
    EXPECT_EQ(database_.Groups(1), Symbols{"All"});
    EXPECT_EQ(database_.Groups(2), Symbols{"Select sector ..."});
    EXPECT_EQ(database_.Groups(12), Symbols{"Select market ..."});
    EXPECT_EQ(database_.Groups(15), Symbols{"Select market ..."});
    // Group lists of a sector are "All" followed by its industries: sector 2 has only industry 18,
    // sector 1 has 17 plus "All".
    EXPECT_EQ(database_.Groups(4), (Symbols{"All", "Industry 18"}));
    const auto sector1 = database_.Groups(3);
    ASSERT_EQ(sector1.size(), 18u);
    EXPECT_EQ(sector1[1], "Industry 1");
    EXPECT_EQ(sector1[17], "Industry 17");
    // Sector 7 lists 60 industries plus "All"; its "All" entries below are I119 to I178.
    EXPECT_EQ(database_.Groups(9).size(), 61u);
    EXPECT_EQ(database_.Groups(13).size(), 6u);
    EXPECT_EQ(database_.Groups(17), (Symbols{"[World-ETF] 1", "[World-ETF] 2", "[World-ETF] 3"}));
    // Types past the last position and negative ones give no groups rather than failing.
    EXPECT_TRUE(database_.Groups(18).empty());
    EXPECT_TRUE(database_.Groups(-1).empty());
}

struct EntriesCase {
    int type;
    int group;
    Symbols symbols;
};

TEST_P(SymbolDatabaseFixtureTest, EntriesOfEveryKindOfGroup) {
    const std::vector<EntriesCase> cases{
        {0, 0, {"ONE", "UNO"}}, // [Market1] does not stop at the [Market10] before it
        {0, 9, {"TEN"}},
        {0, 10, {"M11"}},
        {1, 0, {"$EURUSD", "$USDJPY"}},
        {2, 0, {}},
        {12, 0, {}},
        {15, 0, {}},
        {3, 0, IndustrySymbols(1, 17)}, // "All" of sector 1 in one sweep
        {3, 2, {"I2"}},
        {3, 17, {"I17"}},
        {4, 0, {"I18"}},
        {4, 1, {"I18"}},
        {9, 2, {"I120"}},
        {9, 0, IndustrySymbols(119, 60)},
        {11, 0, IndustrySymbols(211, 5)},
        {11, 5, {"I215"}},
        {13, 0, {"X1"}},
        {13, 5, {"X6"}},
        {14, 3, {"X10"}},
        {16, 2, {"E3"}},
        {17, 0, {"E4"}},
        {17, 2, {"E6"}},
        {3, 18, {}}, // beyond the group list
        {0, -1, {}},
        {18, 0, {}},
    };
    // The type and group are streamed out so a failing case can be found in the list.
    for (const auto& c : cases)
        EXPECT_EQ(SymbolsOf(database_.Entries(c.type, c.group)), c.symbols)
            << "type " << c.type << " group " << c.group;
}

// The same expectations must hold for both line breaks, so the reader treats a trailing '\r' like
// no character at all.
INSTANTIATE_TEST_SUITE_P(LineBreaks, SymbolDatabaseFixtureTest, testing::Values("\n", "\r\n"));

// Names and symbols are trimmed; lines with fewer than three fields are dropped, as are blank
// symbols and symbols with a space or tab inside. An empty name is kept, extra fields are ignored,
// and a line of spaces does not end the section, so "Last" is still read.
TEST(SymbolDatabaseTest, EntryLinesAreTrimmedAndUnusableOnesDropped) {
    const auto database = SymbolDatabase::FromText("MarketsNumber=1\nMarket1=NYSE\n[Market1]\n"
                                                   "Acme Corp,ACME,NYSE\n"
                                                   "  Padded Inc ,\t PAD  ,NYSE\n"
                                                   "Two Fields,TWO\n"
                                                   "No Commas\n"
                                                   "Blank Symbol, ,NYSE\n"
                                                   "Inner Blank,BR K,NYSE\n"
                                                   "Tab Inside,A\tB,NYSE\n"
                                                   ",NONAME,NYSE\n"
                                                   "Currency,$EURUSD,FOREX,extra,fields\n"
                                                   "   \n"
                                                   "Last,LAST,NYSE\n");
    const std::vector<SymbolEntry> expected{{"Acme Corp", "ACME"},
                                            {"Padded Inc", "PAD"},
                                            {"", "NONAME"},
                                            {"Currency", "$EURUSD"},
                                            {"Last", "LAST"}};
    EXPECT_EQ(database.Entries(0, 0), expected);
}

TEST(SymbolDatabaseTest, CountsLargerThanTheFileStopAtItsEnd) {
    // A count far beyond the file only takes lines up to its end; the market directory takes all
    // 11 remaining lines, blank ones included, and SectorsNumber of 4000000000, beyond an int,
    // still yields just two sectors.
    const auto database = SymbolDatabase::FromText("MarketsNumber=1000000\nM=NYSE\nM=NASDAQ\n\n"
                                                   "[Sector1]\nIndustryNumber=99999\nI=Oil\nI=Gas\n\n"
                                                   "SectorsNumber=4000000000\nS=Energy\nUtilities");
    // Two sector names before the end of the file; the index and ETF entries follow them.
    EXPECT_EQ(database.TypeEntries(), (Symbols{"Exchanges", "FOREX", "Sectors:", "  Energy", "  Utilities",
                                               "Indices:", "  US Markets", "  World Markets",
                                               "ETFs:", "  US Markets", "  World Markets"}));
    EXPECT_EQ(database.Types()[5].kind, SymbolListKind::IndicesHeading);
    const auto markets = database.Groups(0);
    ASSERT_EQ(markets.size(), 11u);
    EXPECT_EQ(markets.front(), "NYSE");
    EXPECT_EQ(markets.back(), "Utilities");
    // "All" and the lines up to the end of the file, never more than the sector's 17 industries.
    EXPECT_EQ(database.Groups(3).size(), 7u);
}

TEST(SymbolDatabaseTest, SweepStopsAtTheEndOfTheFile) {
    // Sector 1's "All" keeps sweeping industries until the file ends after [Industry3], even
    // though its count claims 17; group 1 is just industry 1.
    const auto database =
        SymbolDatabase::FromText("SectorsNumber=9\n1\n2\n3\n4\n5\n6\n7\n8\n9\n"
                                 "[Sector1]\nIndustryNumber=17\nOne\n"
                                 "[Industry1]\nA,A,X\n\n[Industry2]\nB,B,X\n\n[Industry3]\nC,C,X");
    EXPECT_EQ(SymbolsOf(database.Entries(3, 0)), (Symbols{"A", "B", "C"}));
    EXPECT_EQ(SymbolsOf(database.Entries(3, 1)), Symbols{"A"});
}

TEST(SymbolDatabaseTest, MissingBlocksGiveEmptyGroupLists) {
    // No "SectorsNumber": only the two fixed entries.
    const auto noSectors = SymbolDatabase::FromText("MarketsNumber=1\nNYSE\n[Market1]\nA,A,X\n");
    EXPECT_EQ(noSectors.TypeEntries(), (Symbols{"Exchanges", "FOREX"}));
    EXPECT_EQ(SymbolsOf(noSectors.Entries(0, 0)), Symbols{"A"});
    EXPECT_TRUE(noSectors.Entries(1, 0).empty());

    // A sector whose count line does not follow its header, a missing market directory and a
    // missing index block.
    const auto partial = SymbolDatabase::FromText("SectorsNumber=9\n1\n2\n3\n4\n5\n6\n7\n8\n9\n"
                                                  "[Sector1]\n\nIndustryNumber=17\nOne\n"
                                                  "[Sector2]\nIndustryNumber=0\n"
                                                  "[Industry1]\nA,A,X\n\n[Industry18]\nB,B,X\n");
    EXPECT_TRUE(partial.Groups(0).empty());
    EXPECT_TRUE(partial.Groups(3).empty());
    EXPECT_TRUE(partial.Entries(3, 0).empty());
    EXPECT_EQ(partial.Groups(4), Symbols{"All"});
    EXPECT_EQ(SymbolsOf(partial.Entries(4, 0)), Symbols{"B"});
    EXPECT_TRUE(partial.Groups(5).empty());
    EXPECT_TRUE(partial.Groups(13).empty());
    EXPECT_TRUE(partial.Entries(13, 0).empty());
}

// Both a missing file and a path that is a folder leave the database unloaded with only the two
// fixed types; FOREX keeps its "All" group but has no entries.
TEST(SymbolDatabaseTest, MissingOrUnreadableFileGivesTheFixedEntries) {
    test::TempFolder folder;
    for (const auto& path : {folder / "SymbolDatabaseEx2.dta", folder.Path()}) {
        const SymbolDatabase database(path);
        EXPECT_FALSE(database.IsLoaded());
        EXPECT_EQ(database.TypeEntries(), (Symbols{"Exchanges", "FOREX"}));
        EXPECT_TRUE(database.Groups(0).empty());
        EXPECT_EQ(database.Groups(1), Symbols{"All"});
        EXPECT_TRUE(database.Entries(0, 0).empty());
        EXPECT_TRUE(database.Entries(1, 0).empty());
    }
    // A default-made database also has just the two fixed types.
    EXPECT_EQ(SymbolDatabase().TypeEntries().size(), 2u);
}

TEST(SymbolDatabaseTest, LoadFirstUsablePrefersACopyWithTheListLayout) {
    test::TempFolder folder;
    // Only user.dta and shipped.dta have the list layout; even "SectorsNumber=0" counts as that
    // layout.
    const auto plain = folder.Write("SymbolDatabase.dta", "Symbols\nCount=1\nIBM\n");
    const auto user = folder.Write("user.dta", Fixture());
    const auto shipped = folder.Write("shipped.dta", "SectorsNumber=0\n");

    // Among the usable files the first one in the given order that has the list layout wins, so
    // user beats shipped here.
    EXPECT_EQ(SymbolDatabase::LoadFirstUsable({folder / "missing.dta", plain, user, shipped}).Path(), user);
    EXPECT_EQ(SymbolDatabase::LoadFirstUsable({plain, shipped}).Path(), shipped);
    // With no file in the list layout, the first file that loads is taken.
    const auto onlyPlain = SymbolDatabase::LoadFirstUsable({folder / "missing.dta", plain});
    EXPECT_TRUE(onlyPlain.IsLoaded());
    EXPECT_EQ(onlyPlain.Path(), plain);
    EXPECT_FALSE(SymbolDatabase::LoadFirstUsable({folder / "missing.dta"}).IsLoaded());

    EXPECT_TRUE(SymbolDatabase::HasListLayout(Fixture()));
    EXPECT_FALSE(SymbolDatabase::HasListLayout("Symbols\nCount=1\n"));
}

TEST(SymbolDatabaseTest, IndustryTableCoversAllIndustriesOnce) {
    int next = 1;
    // Each sector's first industry must equal one plus the counts of all sectors before it, so the
    // ranges neither overlap nor leave gaps.
    for (int k = 1; k <= SymbolDatabase::kSectorCount; ++k) {
        EXPECT_EQ(SymbolDatabase::FirstIndustry(k), next);
        next += SymbolDatabase::IndustryCount(k);
    }
    EXPECT_EQ(next, SymbolDatabase::kIndustryCount + 1);
    // Sector numbers outside the table have no industries.
    EXPECT_EQ(SymbolDatabase::IndustryCount(0), 0);
    EXPECT_EQ(SymbolDatabase::IndustryCount(10), 0);
}

} // namespace
} // namespace tessaly
