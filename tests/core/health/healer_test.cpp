// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/healthjournal.h"
#include "core/engine/storedmerge.h"
#include "core/health/folderhealing.h"
#include "core/health/folderhealth.h"
#include "core/health/healer.h"
#include "core/health/healthcache.h"
#include "support/casename.h"
#include "support/fakequotesource.h"
#include "support/generatedhistory.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace tessaly {
namespace {

using namespace std::chrono;
using test::FakeQuoteSource;

// Builds test data files and checks that Healer and HealFolder mend damaged stock histories
// against a FakeQuoteSource, confirm the findings the source shares and leave the ones it
// contradicts. Each case writes MSFT.csv into a temporary folder, runs CheckFolderHealth on it and
// hands the findings to the healer. It then compares the stored bytes with what the engine would
// write of the expected bars. The last two tests cover HealthCache, which keeps a finding count
// for each file only while that file's bytes stay as they were when checked.
std::vector<Bar> Bars(const std::vector<test::Row>& rows) {
    std::vector<Bar> bars;
    for (const test::Row& r : rows)
        bars.push_back({r.date, r.open, r.high, r.low, r.close, r.close, r.volume});
    return bars;
}

// The data file the engine writes of `bars`.
std::string FileOf(const std::vector<Bar>& bars) {
    // Merging into an empty stored text over the whole span of `bars` gives the file a first
    // download would write. `bars` must not be empty, since front() and back() are read.
    return MergeWithStored("", bars, {bars.front().date, bars.back().date}).text;
}

// `end` is exclusive: Scale(bars, 100, 103, 100) multiplies bars 100, 101 and 102. All five prices
// are scaled together, so each bar stays consistent with itself and only its level against its
// neighbours changes.
void Scale(std::vector<Bar>& bars, std::size_t first, std::size_t end, double factor) {
    for (std::size_t i = first; i < end; ++i)
        for (double* price :
             {&bars[i].open, &bars[i].high, &bars[i].low, &bars[i].close, &bars[i].adjustedClose})
            *price *= factor;
}

struct HealCase {
    std::string name;
    std::function<void(std::vector<Bar>&)> damage;
};

// Each damage turns a correct history into one with a single kind of fault that the source can
// confirm.
const HealCase kMended[] = {
    {"Hole", [](auto& bars) { bars.erase(bars.begin() + 150, bars.begin() + 152); }},
    {"Units", [](auto& bars) { Scale(bars, 100, 103, 100); }},
    {"Spike",
     [](auto& bars) {
         // Only this one bar jumps by 60%. The bars on either side keep their prices, so this
         // reads as a spike, not a step.
         bars[120].close *= 1.6;
         // High and adjusted close follow the raised close, so high is not below close and the bar
         // holds together by itself.
         bars[120].adjustedClose = bars[120].high = bars[120].close;
     }},
    {"UnadjustedSplit", [](auto& bars) { Scale(bars, 0, 180, 2); }},
};

class HealerTest : public testing::Test {
protected:
    // Checks the file and heals what was found.
    HealOutcome CheckAndHeal(const std::string& text) {
        // The same file name is used for every case. Stored() reads back this path after healing.
        const auto path = folder.Write("MSFT.csv", text);
        // Only this one file is checked, so at(0) below is its result. at() throws rather than
        // reading past the end if no result comes back.
        const auto health = CheckFolderHealth(folder.Path(), {"MSFT.csv"}, {{}, today});
        Healer healer(source);
        return healer.Heal(path, "MSFT", health.at(0).findings);
    }
    std::string Stored() {
        // The file is read in binary, so line endings are compared byte for byte with FileOf's
        // text.
        std::ifstream file(folder / "MSFT.csv", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // `clean` is declared before `today` so that it is already built when `today` reads its last
    // date.
    std::vector<Bar> clean = Bars(test::CleanHistory(Market::Us, 2024y / 1 / 1, 2024y / 12 / 31));
    // The day after the last bar, so the clean file is fully current when checked.
    year_month_day today{sys_days{clean.back().date} + days{1}};
    FakeQuoteSource source;
    test::TempFolder folder;
};

class MendedTest : public HealerTest, public testing::WithParamInterface<HealCase> {};

// What the source confirms is mended, and the file is then what the source's history gives.
TEST_P(MendedTest, TheFileBecomesTheCleanHistory) {
    source.SetHistory("MSFT", clean);
    std::vector<Bar> damaged = clean;
    GetParam().damage(damaged);
    const HealOutcome outcome = CheckAndHeal(FileOf(damaged));
    EXPECT_FALSE(outcome.error);
    // The streamed text is only evaluated when the expectation fails, that is when `left` is not
    // empty, so left[0] is then in range.
    EXPECT_TRUE(outcome.left.empty()) << outcome.left[0].second;
    EXPECT_FALSE(outcome.healed.empty());
    // Healing must give exactly the bytes a first download of the clean history would give.
    EXPECT_EQ(Stored(), FileOf(clean));
}

INSTANTIATE_TEST_SUITE_P(Damages, MendedTest, testing::ValuesIn(kMended), test::NameFrom<&HealCase::name>());

TEST_F(HealerTest, AHoleTheSourceLacksTooIsConfirmedAndNothingChanges) {
    std::vector<Bar> damaged = clean;
    // Only one bar goes here, and the source is given the same gap.
    damaged.erase(damaged.begin() + 150);
    source.SetHistory("MSFT", damaged);
    const std::string text = FileOf(damaged);
    const HealOutcome outcome = CheckAndHeal(text);
    ASSERT_EQ(outcome.confirmed.size(), 1u);
    // After erasing index 150, clean[150].date is the missing day, so the confirmed finding names
    // that date.
    EXPECT_EQ(outcome.confirmed[0].first, clean[150].date);
    EXPECT_TRUE(outcome.healed.empty());
    EXPECT_EQ(Stored(), text);
}

// A source that does not agree with the stored history around a finding mends nothing there.
TEST_F(HealerTest, ADisagreeingSourceLeavesTheFinding) {
    std::vector<Bar> disagreeing = clean;
    // A 1% offset on every bar means the source matches the file nowhere, not even away from the
    // damaged bars.
    Scale(disagreeing, 0, disagreeing.size(), 1.01);
    source.SetHistory("MSFT", disagreeing);
    std::vector<Bar> damaged = clean;
    // The same unit fault as the "Units" case, which would be mended if the source agreed.
    Scale(damaged, 100, 103, 100);
    const std::string text = FileOf(damaged);
    const HealOutcome outcome = CheckAndHeal(text);
    ASSERT_EQ(outcome.left.size(), 1u);
    EXPECT_EQ(outcome.left[0].first.kind, FindingKind::Units);
    EXPECT_EQ(outcome.left[0].second, "the source does not agree with the stored history around it");
    EXPECT_EQ(Stored(), text);
}

// A stale file is brought up to date as a download does, each record it gains listed and journaled.
TEST_F(HealerTest, HealingAStaleFileRunsTheUpdate) {
    // Pins the clock to `today` for this scope, so HealFolder's update has a fixed current day.
    const test::ScopedClock clock(std::make_shared<test::FixedClock>(today));
    source.SetHistory("MSFT", clean);
    // The file lacks the last six bars of the source's history.
    const std::vector<Bar> behind(clean.begin(), clean.end() - 6);
    folder.Write("MSFT.csv", FileOf(behind));
    // Unlike CheckAndHeal, FindingKind::Stale is named here, and the check gives exactly one
    // finding.
    const auto health = CheckFolderHealth(folder.Path(), {"MSFT.csv"}, {{FindingKind::Stale}, today});
    ASSERT_EQ(health.at(0).findings.size(), 1u);
    test::TempFolder program;
    Healer healer(source);
    // The journal goes in a separate folder, so it never shows up among the data files.
    const FolderHealing healing = HealFolder(folder.Path(), health, healer, program / "health-journal.tsv");
    EXPECT_TRUE(healing.errors.empty());
    ASSERT_EQ(healing.securities.size(), 1u);
    const HealOutcome& outcome = healing.securities[0].outcome;
    EXPECT_TRUE(outcome.left.empty());
    ASSERT_EQ(outcome.healed.size(), 6u);
    // Each gained bar is listed once, oldest first: the first is the earliest of the six missing
    // days.
    EXPECT_EQ(outcome.healed[0].day, clean[clean.size() - 6].date);
    EXPECT_EQ(Stored(), FileOf(clean));
    // One journal entry is written for each bar the update added.
    EXPECT_EQ(ReadJournal(program / "health-journal.tsv").size(), 6u);
}

// A source without newer bars leaves the stale finding, saying what the update gave.
TEST_F(HealerTest, AStaleFileTheSourceCannotUpdateStaysStale) {
    const test::ScopedClock clock(std::make_shared<test::FixedClock>(today));
    const std::vector<Bar> behind(clean.begin(), clean.end() - 6);
    // The source's history ends where the file does, so the update has nothing to add.
    source.SetHistory("MSFT", behind);
    const std::string text = FileOf(behind);
    folder.Write("MSFT.csv", text);
    const auto health = CheckFolderHealth(folder.Path(), {"MSFT.csv"}, {{FindingKind::Stale}, today});
    test::TempFolder program;
    Healer healer(source);
    const FolderHealing healing = HealFolder(folder.Path(), health, healer, program / "health-journal.tsv");
    ASSERT_EQ(healing.securities.size(), 1u);
    const HealOutcome& outcome = healing.securities[0].outcome;
    ASSERT_EQ(outcome.left.size(), 1u);
    EXPECT_EQ(outcome.left[0].second, "the sources have no newer bars");
    EXPECT_EQ(Stored(), text);
}

// The counts a whole check keeps are given back for the files that have not changed since.
TEST(HealthCacheTest, CountsHoldForUnchangedFilesOnly) {
    test::TempFolder program;
    test::TempFolder data;
    // Both files hold the same single record; only the findings saved for them differ.
    data.Write("A.csv", "Date,Open,High,Low,Close,Volume\n3-Jan-05,1,1,1,1,1\n");
    data.Write("B.csv", "Date,Open,High,Low,Close,Volume\n3-Jan-05,1,1,1,1,1\n");
    const Finding finding{FindingKind::Bar, 2005y / 1 / 3, 2005y / 1 / 3, "x"};
    std::string error;
    // Each result gives a security name, its file and its findings. A carries the same finding
    // twice, and the count below is 2, so duplicates are counted, not merged.
    ASSERT_TRUE(HealthCache::Save(program.Path(), data.Path(),
                                  {{"A", "A.csv", {finding, finding}}, {"B", "B.csv", {}}}, error))
        << error;
    // A trailing separator on the data folder still finds the counts saved for it.
    EXPECT_EQ(HealthCache::Load(program.Path(), data.Path() / ""),
              (std::map<std::string, int>{{"A.csv", 2}, {"B.csv", 0}}));
    // Rewriting A with an extra record drops its count, while B's count is still given back.
    data.Write("A.csv", "Date,Open,High,Low,Close,Volume\n3-Jan-05,1,1,1,1,1\n4-Jan-05,1,1,1,1,1\n");
    EXPECT_EQ(HealthCache::Load(program.Path(), data.Path()), (std::map<std::string, int>{{"B.csv", 0}}));
    // Counts are kept per data folder: another folder gets none.
    EXPECT_TRUE(HealthCache::Load(program.Path(), program.Path()).empty());
}

// A file written between the check's read and the keeping of its count keeps no count: the count
// was of the bytes read.
TEST(HealthCacheTest, AFileWrittenAfterTheCheckReadItKeepsNoCount) {
    test::TempFolder program;
    test::TempFolder data;
    const std::string text = "Date,Open,High,Low,Close,Volume\n3-Jan-05,1,1,1,1,1\n";
    data.Write("A.csv", text);
    data.Write("B.csv", text);
    // The empty list of names gives here a result for each of the two files.
    const auto results = CheckFolderHealth(data.Path(), {}, {{}, 2005y / 1 / 4});
    ASSERT_EQ(results.size(), 2u);
    // A changes after the check read it but before Save, so the saved count no longer matches its
    // bytes.
    data.Write("A.csv", text + "4-Jan-05,1,1,1,1,1\n");
    std::string error;
    ASSERT_TRUE(HealthCache::Save(program.Path(), data.Path(), results, error)) << error;
    const auto counts = HealthCache::Load(program.Path(), data.Path());
    EXPECT_FALSE(counts.contains("A.csv"));
    EXPECT_TRUE(counts.contains("B.csv"));
}

} // namespace
} // namespace tessaly
