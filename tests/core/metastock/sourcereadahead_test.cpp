// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/sourcereadahead.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

constexpr std::chrono::year kYear{2026};

// Writes twelve sources S0 to S11. Source Si has i+1 records dated 1 to i+1 March 05, with open
// i.5. S0, S3, S6 and S9 also end with an unreadable line.
class SourceReadAheadTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 12; ++i) {
            const std::string symbol = "S" + std::to_string(i);
            symbols.push_back(symbol);
            std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
            for (int day = 1; day <= i + 1; ++day)
                text += "\r\n" + std::to_string(day) + "-Mar-05," + std::to_string(i) + ".5,2,1,1.5,100,1.5";
            if (i % 3 == 0)
                text += "\r\nnot a record";
            data.Write(symbol + ".csv", text);
        }
    }

    std::filesystem::path Source(const std::string& symbol) const { return data / (symbol + ".csv"); }

    // opened is compared too, so a missing file must also match what direct reading reports.
    static void ExpectSame(const SourceRecords& read, const SourceRecords& wanted) {
        EXPECT_EQ(read.opened, wanted.opened);
        EXPECT_EQ(read.records, wanted.records);
        EXPECT_EQ(read.unreadable, wanted.unreadable);
    }

    test::TempFolder data;
    std::vector<std::string> symbols;
};

TEST_F(SourceReadAheadTest, ReadsARecordForEveryReadableLine) {
    const SourceRecords read = ReadSourceRecords(Source("S3"), kYear);
    EXPECT_TRUE(read.opened);
    ASSERT_EQ(read.records.size(), 4u);
    // The fourth record of S3 is 4 March 05, which is written as 1050304.
    EXPECT_EQ(read.records[3].date, 1050304);
    EXPECT_EQ(read.records[0].open, 3.5f);
    // This is the trailing "not a record" line that every third source has.
    EXPECT_EQ(read.unreadable, 1);
    // A missing file comes back as not opened rather than as an error.
    EXPECT_FALSE(ReadSourceRecords(data / "NONE.csv", kYear).opened);
}

// However far the reading ahead got, each symbol taken gets what reading its file now gives.
TEST_F(SourceReadAheadTest, TakesWhatReadingNowGives) {
    struct Case {
        const char* name;
        std::size_t expectedAtOnce; // how many symbols are expected before the first is taken
        std::size_t step;           // every step-th symbol is taken, the others passed over
    };
    // "passing over" takes S0, S3, S6 and S9 and leaves the rest read but never taken. With
    // expectedAtOnce 0, "nothing ahead" never calls Expect, so Take must read the file itself.
    for (const Case& c : {Case{"one ahead", 1, 1}, Case{"all ahead", 12, 1}, Case{"passing over", 12, 3},
                          Case{"nothing ahead", 0, 1}}) {
        SCOPED_TRACE(c.name);
        SourceReadAhead readAhead(kYear);
        EXPECT_GE(readAhead.Depth(), 2u);
        readAhead.Expect(std::span(symbols).first(c.expectedAtOnce), data.Path());
        for (std::size_t i = 0; i < symbols.size(); i += c.step) {
            if (c.expectedAtOnce > 0)
                readAhead.Expect(std::span(symbols).subspan(i, std::min<std::size_t>(2, symbols.size() - i)),
                                 data.Path());
            // The reference is a direct read done now, so whatever was read ahead must match what
            // the file gives at the time it is taken.
            ExpectSame(readAhead.Take(symbols[i], Source(symbols[i])),
                       ReadSourceRecords(Source(symbols[i]), kYear));
        }
    }
}

TEST_F(SourceReadAheadTest, AFileThatChangedItsPlaceIsReadWhereTheTakerSaysItIs) {
    test::TempFolder other;
    other.Write("S1.csv", "Date,Open,High,Low,Close,Volume\r\n1-Mar-05,7,7,7,7,7");
    SourceReadAhead readAhead(kYear);
    readAhead.Expect(std::span(symbols).first(3), data.Path());
    // S1 was expected in data, but it is taken from other, so the result must come from the path
    // given here: one record with open 7.
    const SourceRecords read = readAhead.Take("S1", other / "S1.csv");
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].open, 7.0f);
    // S2 exists in data, but other has none, so the read-ahead copy must not be used.
    EXPECT_FALSE(readAhead.Take("S2", other / "S2.csv").opened);
}

TEST_F(SourceReadAheadTest, StopsWithFilesExpectedAndNeverTaken) {
    for (int round = 0; round < 20; ++round) {
        // Destroying the object with all twelve files expected and none taken must end cleanly.
        // Twenty rounds vary how far the workers got.
        SourceReadAhead readAhead(kYear);
        readAhead.Expect(symbols, data.Path());
    }
}

// A file still being read when the conversion passes it over and then ends is left to its worker.
TEST_F(SourceReadAheadTest, EndsWhileAFilePassedOverIsStillRead) {
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    // A hundred thousand lines make S0 slow, so it is likely still being read when S11 is taken
    // and the object is destroyed.
    for (int i = 0; i < 100000; ++i)
        text += "\r\n" + std::to_string(1 + i % 28) + "-Mar-05,1.5,2,1,1.5,100,1.5";
    data.Write("S0.csv", text);
    for (int round = 0; round < 5; ++round) {
        SourceReadAhead readAhead(kYear);
        readAhead.Expect(symbols, data.Path());
        ExpectSame(readAhead.Take("S11", Source("S11")), ReadSourceRecords(Source("S11"), kYear));
    }
}

} // namespace
} // namespace tessaly
