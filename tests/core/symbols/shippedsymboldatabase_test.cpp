// SPDX-License-Identifier: GPL-3.0-or-later
// The symbol database shipped with the program: its structure, checked line by line, and what the
// reader makes of it.
#include "core/calendar/symbolmarkets.h"
#include "core/symbols/symboldatabase.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// Checks the shipped symbol database file in two ways: as text, reading it once per suite into
// lines_ and checking its directory blocks, sections and their order line by line, and through
// SymbolDatabase, whose lists, groups and entries must all be present. UniqueLine, Count,
// CheckDirectory and CheckSection record failures with EXPECT and carry on, so one run can report
// several broken blocks. Later tests check that each exchange in the markets directory maps to a
// market, that the database gives symbols their markets, and that each copy in the build tree
// equals the shipped file.
class ShippedSymbolDatabaseTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The path comes from a build-defined macro; reading happens once for the whole suite, and
        // getline splits on '\n' only, so a '\r' would stay in the lines, which the first test
        // rules out.
        text_ = test::ReadFile(TESSALY_SHIPPED_SYMBOL_DATABASE);
        std::istringstream in(text_);
        for (std::string line; std::getline(in, line);)
            lines_.push_back(line);
    }

    // The position of the only line containing `text`, the line a search from the top finds; fails
    // when there is none or more than one.
    static std::size_t UniqueLine(const std::string& text) {
        const auto contains = [&](const std::string& line) { return line.find(text) != std::string::npos; };
        // Counting first makes a duplicate header a failure even though find_if below returns the
        // topmost match.
        EXPECT_EQ(std::count_if(lines_.begin(), lines_.end(), contains), 1) << text;
        const auto found = std::find_if(lines_.begin(), lines_.end(), contains);
        EXPECT_NE(found, lines_.end()) << text;
        // With no match this returns lines_.size(), so a later lines_.at() throws out_of_range,
        // which gtest reports as a failure.
        return static_cast<std::size_t>(found - lines_.begin());
    }

    static int Count(const std::string& line, const std::string& key) {
        // rfind from position 0 is a starts-with test for "key="; stoi then reads the number after
        // the '=' and throws on a non-number.
        EXPECT_EQ(line.rfind(key + "=", 0), 0u) << line;
        return std::stoi(line.substr(key.size() + 1));
    }

    // A directory block: the count line at `at`, then exactly `count` "key=value" lines and an
    // empty line. Returns the count.
    static int CheckDirectory(std::size_t at, const std::string& key) {
        const int count = Count(lines_.at(at), key);
        EXPECT_GT(count, 0) << key;
        for (int i = 1; i <= count; ++i) {
            const auto& line = lines_.at(at + static_cast<std::size_t>(i));
            EXPECT_NE(line.find('='), std::string::npos) << line;
            // Each directory value after the '=' must be non-empty.
            EXPECT_FALSE(line.empty() || line.back() == '=') << key << " line " << i;
        }
        EXPECT_EQ(lines_.at(at + static_cast<std::size_t>(count) + 1), "") << key << " count " << count;
        return count;
    }

    // A symbol section: its unique header, entries with at least two commas and a usable symbol,
    // no symbol twice, ended by an empty line. Returns the symbols.
    static std::vector<std::string> CheckSection(const std::string& marker) {
        std::vector<std::string> symbols;
        // Entries start on the line after the unique header and run until the first empty line or
        // the end of the file.
        std::size_t i = UniqueLine(marker) + 1;
        for (; i < lines_.size() && !lines_[i].empty(); ++i) {
            const auto& line = lines_[i];
            const auto first = line.find(',');
            // The second comma is only searched for when a first one exists, so a line with no
            // comma also fails the check below.
            const auto second = first == std::string::npos ? first : line.find(',', first + 1);
            EXPECT_NE(second, std::string::npos) << marker << ": " << line;
            if (second == std::string::npos)
                continue;
            // The symbol is the second field: "Acme Corp,ACME,NYSE" gives "ACME"; it must be
            // non-empty and free of spaces and tabs.
            const auto symbol = line.substr(first + 1, second - first - 1);
            EXPECT_FALSE(symbol.empty() || symbol.find_first_of(" \t") != std::string::npos) << line;
            // In the shipped file the name field before the first comma must not be empty either.
            EXPECT_FALSE(line.substr(0, first).empty()) << line;
            symbols.push_back(symbol);
        }
        EXPECT_TRUE(i == lines_.size() || lines_[i].empty()) << marker;
        EXPECT_FALSE(symbols.empty()) << marker << " is empty";
        // A set of the symbols shorter than the list means some symbol repeats within this
        // section.
        const std::set<std::string> unique(symbols.begin(), symbols.end());
        EXPECT_EQ(unique.size(), symbols.size()) << marker << " lists a symbol twice";
        return symbols;
    }

    static std::string text_;
    static std::vector<std::string> lines_;
};

std::string ShippedSymbolDatabaseTest::text_;
std::vector<std::string> ShippedSymbolDatabaseTest::lines_;

TEST_F(ShippedSymbolDatabaseTest, DirectoriesAndSectionsAreComplete) {
    ASSERT_FALSE(lines_.empty());
    // No carriage returns anywhere, and the text must end with a newline; back() is safe because
    // lines_ was not empty.
    EXPECT_EQ(text_.find('\r'), std::string::npos);
    EXPECT_EQ(text_.back(), '\n');

    const int markets = CheckDirectory(UniqueLine("MarketsNumber"), "MarketsNumber");
    EXPECT_GE(markets, 10);
    std::size_t entries = 0;
    for (int i = 1; i <= markets; ++i)
        entries += CheckSection("[Market" + std::to_string(i) + "]").size();

    EXPECT_EQ(CheckDirectory(UniqueLine("SectorsNumber"), "SectorsNumber"), SymbolDatabase::kSectorCount);
    for (int k = 1; k <= SymbolDatabase::kSectorCount; ++k) {
        const auto header = UniqueLine("[Sector" + std::to_string(k) + "]");
        // Each sector header is followed at once by an IndustryNumber directory whose count must
        // equal the reader's industry table for that sector.
        EXPECT_EQ(CheckDirectory(header + 1, "IndustryNumber"), SymbolDatabase::IndustryCount(k)) << k;
    }

    // The industries stand in increasing number, each header right after the previous empty line.
    const auto firstIndustry = UniqueLine("[Industry1]");
    for (int n = 1; n <= SymbolDatabase::kIndustryCount; ++n) {
        const auto marker = "[Industry" + std::to_string(n) + "]";
        const auto header = UniqueLine(marker);
        const auto symbols = CheckSection(marker);
        entries += symbols.size();
        if (n > 1) {
            // Every industry after the first is preceded by an empty line.
            EXPECT_EQ(lines_.at(header - 1), "") << marker;
        }
        EXPECT_GE(header, firstIndustry);
        if (n < SymbolDatabase::kIndustryCount) {
            // Header, its symbols, one empty line, then the next header: a header at 100 with 3
            // symbols puts the next header at 105.
            EXPECT_EQ(lines_.at(header + symbols.size() + 2), "[Industry" + std::to_string(n + 1) + "]")
                << marker;
        }
    }

    // World families are numbered after the US ones, so the first World section is 1 plus the
    // number of US families; only the US counts are fixed.
    const std::vector<std::tuple<std::string, std::string, std::string, int>> families{
        {"[US-Indices]", "IndexNumber", "[Index", 1},
        {"[World-Indices]", "IndexNumber", "[Index", 1 + SymbolDatabase::kUsIndexFamilies},
        {"[US-ETF]", "ETFNumber", "[ETF", 1},
        {"[World-ETF]", "ETFNumber", "[ETF", 1 + SymbolDatabase::kUsEtfFamilies},
    };
    for (const auto& [block, key, prefix, first] : families) {
        const int count = CheckDirectory(UniqueLine(block) + 1, key);
        if (block == "[US-Indices]") {
            EXPECT_EQ(count, SymbolDatabase::kUsIndexFamilies);
        }
        if (block == "[US-ETF]") {
            EXPECT_EQ(count, SymbolDatabase::kUsEtfFamilies);
        }
        for (int n = first; n < first + count; ++n)
            entries += CheckSection(prefix + std::to_string(n) + "]").size();
    }

    const auto forex = CheckSection("[FOREX]");
    // The currency list is compared exactly, in file order.
    EXPECT_EQ(forex, (std::vector<std::string>{"$EURCHF", "$EURGBP", "$EURJPY", "$EURUSD", "$GBPUSD",
                                               "$USDCHF", "$USDJPY"}));
    entries += forex.size();
    // Markets, industries, index and ETF families and currencies together must list at least 2000
    // entries.
    EXPECT_GE(entries, 2000u);
}

TEST_F(ShippedSymbolDatabaseTest, ReaderSeesEveryList) {
    const SymbolDatabase database(TESSALY_SHIPPED_SYMBOL_DATABASE);
    ASSERT_TRUE(database.IsLoaded());
    const auto types = database.Types();
    // Eighteen types; the headings at 2, 12 and 15 must have groups but no entries in any of them,
    // and every group of every other type must have entries.
    ASSERT_EQ(types.size(), 18u);
    for (int type = 0; type < static_cast<int>(types.size()); ++type) {
        const auto groups = database.Groups(type);
        ASSERT_FALSE(groups.empty()) << types[static_cast<std::size_t>(type)].text;
        const bool heading = type == 2 || type == 12 || type == 15;
        for (int group = 0; group < static_cast<int>(groups.size()); ++group)
            EXPECT_EQ(database.Entries(type, group).empty(), heading)
                << types[static_cast<std::size_t>(type)].text << " / "
                << groups[static_cast<std::size_t>(group)];
    }
    // "All" of a sector is exactly its industries one after the other.
    for (int type = 3; type <= 11; ++type) {
        std::vector<SymbolEntry> industries;
        const auto groups = database.Groups(type);
        for (int group = 1; group < static_cast<int>(groups.size()); ++group) {
            const auto entries = database.Entries(type, group);
            industries.insert(industries.end(), entries.begin(), entries.end());
        }
        EXPECT_EQ(database.Entries(type, 0), industries) << types[static_cast<std::size_t>(type)].text;
    }
}

// Every exchange of the database has a market whose calendar Tessaly keeps, and the database tells a
// listed security's market before its symbol's form does.
TEST_F(ShippedSymbolDatabaseTest, EveryExchangeHasAMarket) {
    const std::size_t directory = UniqueLine("MarketsNumber");
    const int markets = Count(lines_.at(directory), "MarketsNumber");
    for (int i = 1; i <= markets; ++i) {
        const std::string& line = lines_.at(directory + static_cast<std::size_t>(i));
        // The exchange name is the text after the '=' of each markets directory line.
        EXPECT_TRUE(MarketOfExchange(line.substr(line.find('=') + 1))) << line;
    }
    const SymbolMarkets byDatabase =
        SymbolMarkets::FromExchanges(SymbolDatabase(TESSALY_SHIPPED_SYMBOL_DATABASE).SymbolExchanges());
    EXPECT_EQ(byDatabase.Of("BP.L"), Market::London);
    EXPECT_EQ(byDatabase.Of("IBM"), Market::Us);
    EXPECT_EQ(byDatabase.Of("$EURUSD"), Market::Currency);
}

TEST(ShippedSymbolDatabaseCopyTest, BuildTreeHoldsTheFileBesideTheExecutables) {
    // The build defines a list of paths, each a copy that must match the shipped file byte for
    // byte.
    for (const char* path : {TESSALY_BUILD_DATA_COPIES})
        EXPECT_EQ(test::ReadFile(path), test::ReadFile(TESSALY_SHIPPED_SYMBOL_DATABASE)) << path;
}

} // namespace
} // namespace tessaly
