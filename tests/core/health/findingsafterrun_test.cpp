// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/symbollist.h"
#include "core/engine/storedmerge.h"
#include "core/health/confirmedholes.h"
#include "core/health/findingsafterrun.h"
#include "support/enginefakes.h"
#include "support/generatedhistory.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using namespace std::chrono;

// Copies each Row into a Bar, giving the close for both the fifth and sixth fields.
std::vector<Bar> Bars(const std::vector<Row>& rows) {
    std::vector<Bar> bars;
    for (const Row& r : rows)
        bars.push_back({r.date, r.open, r.high, r.low, r.close, r.close, r.volume});
    return bars;
}

// The data file the engine writes of `bars`.
std::string FileOf(const std::vector<Bar>& bars) {
    // Merges the bars into an empty stored text over their own first-to-last span. bars must not
    // be empty, since front and back are read.
    return MergeWithStored("", bars, {bars.front().date, bars.back().date}).text;
}

// Drops every bar of that date; a date not present leaves the vector unchanged.
void Remove(std::vector<Bar>& bars, year_month_day day) {
    std::erase_if(bars, [day](const Bar& bar) { return bar.date == day; });
}

// A run on Monday 2024-07-29 over files that end on Friday 2024-07-19, from a source that lacks
// Wednesday 2024-07-24.
class FindingsAfterRunTest : public EngineTest {
protected:
    // Fixes the run's day at Monday 2024-07-29, the last day Run asks for.
    FindingsAfterRunTest()
        : EngineTest(2024y / 7 / 29) {}

    void SetUp() override {
        EngineTest::SetUp();
        std::vector<Bar> served = clean;
        Remove(served, kLacking);
        // The stored file lacks the last five sessions of clean, 2024-07-22 to 2024-07-26. The run
        // adds 22, 23, 25 and 26, and 24 stays missing because the source lacks it.
        std::vector<Bar> stored(clean.begin(), clean.end() - 5);
        // A hole the file had before the run is not the run's news.
        Remove(stored, 2024y / 3 / 5);
        for (const std::string symbol : {"A", "B"}) {
            source_.SetHistory(symbol, served);
            data_.Write(symbol + ".csv", FileOf(stored));
        }
        // Without this check no findings are gathered and every status would be plain "updated".
        engine_->SetChangedFilesCheck(&check);
    }

    RunResult Run(std::string_view symbols) {
        return engine_->RunDownload(SplitSymbolList(symbols), 2024y / 1 / 2, 2024y / 7 / 29,
                                    Periodicity::Daily);
    }

    static constexpr year_month_day kLacking = 2024y / 7 / 24;
    std::vector<Bar> clean = Bars(CleanHistory(Market::Us, 2024y / 1 / 2, 2024y / 7 / 26));
    FindingsAfterRun check;
};

TEST_F(FindingsAfterRunTest, TheReportNamesWhatTheRunLeftInTheChangedFiles) {
    // NONE has no history in the fake source, so it comes out "not found" while A is still
    // updated.
    const RunResult run = Run("A NONE");
    ASSERT_EQ(run.symbols.size(), 2u);
    EXPECT_EQ(StatusText(run.symbols[0]), "updated (hole on 2024-07-24)");
    EXPECT_EQ(run.symbols[0].findings, (std::vector<NewFinding>{{"hole", kLacking, kLacking}}));
    EXPECT_EQ(StatusText(run.symbols[1]), "not found");
    // The details line holds the symbol, the four records the run added, the status and "chart",
    // separated by tabs.
    EXPECT_NE(DetailsText().find("A\t4\tupdated (hole on 2024-07-24)\tchart\n"), std::string::npos)
        << DetailsText();
}

TEST_F(FindingsAfterRunTest, AConfirmedHoleIsNoNews) {
    ConfirmedHoles confirmed;
    // The confirmed hole is saved with the data files and names only B.csv, so A keeps its finding
    // while B's status drops it.
    confirmed.Add("B.csv", kLacking, kLacking);
    std::string error;
    ASSERT_TRUE(confirmed.Save(data_.Path(), error)) << error;
    const RunResult run = Run("A B");
    ASSERT_EQ(run.symbols.size(), 2u);
    EXPECT_EQ(StatusText(run.symbols[0]), "updated (hole on 2024-07-24)");
    EXPECT_EQ(StatusText(run.symbols[1]), "updated");
}

} // namespace
} // namespace tessaly::test
