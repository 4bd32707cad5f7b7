// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/tradingcalendar.h"
#include "core/datafile/calendar.h"
#include "core/health/folderhealth.h"
#include "support/casename.h"
#include "support/generatedhistory.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

using test::CleanHistory;
using test::Row;
using test::Scale;
using test::Text;

// first and last are indices into the undamaged history. For "Hole", erasing rows 300 and 301 must
// give a finding from clean[300] to clean[301], even though those rows are gone.
struct Damage {
    std::string name;
    std::function<void(std::vector<Row>&)> apply;
    FindingKind kind;
    std::size_t first; // the rows of the undamaged history the finding covers
    std::size_t last;
};

// Taken from a history running to 2030 and cut to this many rows in SetUp.
constexpr std::size_t kRows = 1000; // about four years of sessions from 2019

const Damage kDamages[] = {
    {"Hole", [](auto& rows) { rows.erase(rows.begin() + 300, rows.begin() + 302); }, FindingKind::Hole, 300,
     301},
    {"UnitsAtTheStart", [](auto& rows) { Scale(rows, 0, 10, 100); }, FindingKind::Units, 0, 9},
    {"UnitsInTheMiddle", [](auto& rows) { Scale(rows, 500, 504, 0.01); }, FindingKind::Units, 500, 503},
    {"UnitsAtTheEnd", [](auto& rows) { Scale(rows, kRows - 6, kRows, 100); }, FindingKind::Units, kRows - 6,
     kRows - 1},
    {"TwoForOneSplit", [](auto& rows) { Scale(rows, 0, 700, 2); }, FindingKind::Split, 700, 700},
    {"ThreeForOneSplit", [](auto& rows) { Scale(rows, 0, 650, 3); }, FindingKind::Split, 650, 650},
    {"OneForTenReverseSplit", [](auto& rows) { Scale(rows, 0, 600, 0.1); }, FindingKind::Split, 600, 600},
    {"Spike",
     [](auto& rows) {
         // The high is raised with the close so that it stays at or above the close; the only
         // damage is then the spike.
         rows[800].close *= 1.6;
         rows[800].high = rows[800].close;
     },
     FindingKind::Spike, 800, 800},
    {"Zero", [](auto& rows) { Scale(rows, 900, 901, 0); }, FindingKind::Bar, 900, 900},
    {"HighBelowLow", [](auto& rows) { rows[950].high = rows[950].low * 0.9; }, FindingKind::Bar, 950, 950},
    {"Duplicate", [](auto& rows) { rows.insert(rows.begin() + 960, rows[960]); }, FindingKind::Order, 960,
     960},
    {"Backward", [](auto& rows) { std::swap(rows[970], rows[971]); }, FindingKind::Order, 970, 971},
};

class HealthTest : public testing::Test {
protected:
    // Writes the rows under name and checks only that file. The first settings member is left at
    // its default and today is given.
    std::vector<SecurityHealth> Check(const std::string& name, const std::vector<Row>& rows) {
        folder.Write(name, Text(rows));
        return CheckFolderHealth(folder.Path(), {name}, {{}, today});
    }
    std::vector<Row> clean = CleanHistory(Market::Us, 2019y / 1 / 1, 2030y / 1 / 1);
    test::TempFolder folder;
    // SetUp sets this to the day after the last row, so an undamaged file is never stale.
    year_month_day today{};

    void SetUp() override {
        clean.resize(kRows);
        // With today one day past the last record, no session is missing at the end. A Stale
        // finding would otherwise join the expected one, and the single-finding assertion would
        // fail.
        today = year_month_day{sys_days{clean.back().date} + days{1}};
    }
};

class DamageTest : public HealthTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamageTest, IsFoundAtItsDatesAndNothingElse) {
    const Damage& damage = GetParam();
    std::vector<Row> rows = clean;
    damage.apply(rows);
    const auto health = Check("DMG.csv", rows);
    ASSERT_EQ(health.size(), 1u);
    // Exactly one finding is required. Any damage that set off a second check, such as a spike
    // large enough to also look like a split, would fail here.
    ASSERT_EQ(health[0].findings.size(), 1u) << health[0].findings[1].detail;
    const Finding& found = health[0].findings[0];
    EXPECT_EQ(found.kind, damage.kind) << found.detail;
    EXPECT_EQ(found.first, clean[damage.first].date) << IsoText(found.first) << " " << found.detail;
    EXPECT_EQ(found.last, clean[damage.last].date) << IsoText(found.last) << " " << found.detail;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamageTest, testing::ValuesIn(kDamages), test::NameFrom<&Damage::name>());

TEST_F(HealthTest, CleanHistoriesOfEveryMarketGiveNoFinding) {
    const std::pair<Market, const char*> files[] = {
        {Market::Us, "CLEAN.csv"},           {Market::London, "CLEAN.L.csv"},
        {Market::Xetra, "CLEAN.DE.csv"},     {Market::Paris, "CLEAN.PA.csv"},
        {Market::Amsterdam, "CLEAN.AS.csv"}, {Market::Brussels, "CLEAN.BR.csv"},
        {Market::Tokyo, "CLEAN.T.csv"},      {Market::Toronto, "CLEAN.TO.csv"},
        {Market::Australia, "CLEAN.AX.csv"}, {Market::Swiss, "CLEAN.SW.csv"},
        {Market::Milan, "CLEAN.MI.csv"},     {Market::Madrid, "CLEAN.MC.csv"},
        {Market::Oslo, "CLEAN.OL.csv"},      {Market::Helsinki, "CLEAN.HE.csv"},
        {Market::Stockholm, "CLEAN.ST.csv"}, {Market::Currency, "EURUSD=X.csv"},
    };
    // Each market is checked on three seeded histories. The name's suffix, as in CLEAN.L.csv or
    // EURUSD=X.csv, is what lets the check choose the calendar.
    for (const auto& [market, name] : files) {
        for (unsigned seed : {1u, 2u, 3u}) {
            auto rows = CleanHistory(market, 2020y / 1 / 1, 2024y / 12 / 31, seed);
            // today is reset for each history, because each one ends on its own market's last
            // session.
            today = year_month_day{sys_days{rows.back().date} + days{1}};
            const auto health = Check(name, rows);
            EXPECT_TRUE(health[0].findings.empty())
                << MarketName(market) << " " << FindingKindName(health[0].findings[0].kind) << " "
                << health[0].findings[0].detail;
        }
    }
}

// A symbol the symbol database lists is judged by its exchange's calendar, not by its form.
TEST_F(HealthTest, TheSymbolDatabasesMarketComesFirst) {
    const auto rows = CleanHistory(Market::London, 2024y / 1 / 1, 2024y / 12 / 31);
    today = year_month_day{sys_days{rows.back().date} + days{1}};
    folder.Write("BP.csv", Text(rows));
    // A London history under the bare name BP.csv gets findings. The next call, with a market map
    // naming the London exchange for BP, gets none.
    EXPECT_FALSE(CheckFolderHealth(folder.Path(), {"BP.csv"}, {.today = today}).at(0).findings.empty());
    const SymbolMarkets markets = SymbolMarkets::FromExchanges({{"BP", "London Stock Exchange"}});
    EXPECT_TRUE(CheckFolderHealth(folder.Path(), {"BP.csv"}, {.today = today, .markets = &markets})
                    .at(0)
                    .findings.empty());
}

// Works on its own copy and returns it, so clean stays whole for the next file.
std::vector<Row> Without(std::vector<Row> rows, year_month_day day) {
    std::erase_if(rows, [day](const Row& r) { return r.date == day; });
    return rows;
}

// The securities of one market in a folder tell the calendar's gaps: a day none of them has is a
// closure, not a hole; a holiday most of them trade is a session; a record alone on a holiday is
// a provisional bar.
TEST_F(HealthTest, TheFolderCorrectsTheCalendar) {
    const year_month_day unknownClosure = clean[400].date;
    const year_month_day holiday = 2021y / 11 / 25; // Thanksgiving
    const year_month_day aloneDay = 2022y / 1 / 17; // Martin Luther King Day
    const auto write = [&](const char* name, std::vector<year_month_day> extraDays) {
        // Every file lacks unknownClosure, so the folder shows no security trading that day. The
        // day must count as a closure, and none of the five files gets a hole for it.
        std::vector<Row> rows = Without(clean, unknownClosure);
        for (const year_month_day day : extraDays) {
            // The prices of the session before, so that only the date is unusual.
            Row row = *std::prev(
                std::find_if(rows.begin(), rows.end(), [day](const Row& r) { return r.date > day; }));
            row.date = day;
            rows.push_back(row);
        }
        // Added days were pushed at the end, so the rows are put back in date order before
        // writing.
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.date < b.date; });
        folder.Write(name, Text(rows));
    };
    write("A.csv", {holiday});
    write("B.csv", {holiday});
    write("C.csv", {holiday});
    write("D.csv", {});
    // Four of the five files trade the holiday, so it counts as a session. D, without it, gets a
    // hole. aloneDay is in E alone, so it is a closed-market record.
    write("E.csv", {holiday, aloneDay});
    const auto health =
        CheckFolderHealth(folder.Path(), {"A.csv", "B.csv", "C.csv", "D.csv", "E.csv"}, {{}, today});
    ASSERT_EQ(health.size(), 5u);
    // A trades the holiday like most of the folder, so it has no finding.
    EXPECT_TRUE(health[0].findings.empty()) << health[0].findings[0].detail;
    ASSERT_EQ(health[3].findings.size(), 1u);
    EXPECT_EQ(health[3].findings[0],
              (Finding{FindingKind::Hole, holiday, holiday, "1 session without a record"}));
    ASSERT_EQ(health[4].findings.size(), 1u);
    EXPECT_EQ(health[4].findings[0],
              (Finding{FindingKind::Closed, aloneDay, aloneDay, "a record on a day the market was closed"}));
}

TEST_F(HealthTest, StaleUnreadableAndMixedWeeklyDates) {
    today = 2023y / 12 / 1;
    folder.Write("OLD.csv", Text(CleanHistory(Market::Us, 2023y / 6 / 1, 2023y / 11 / 20)) + "\r\n???\r\n");
    std::vector<Row> weekly;
    for (sys_days monday{2023y / 1 / 2}; monday < sys_days{2023y / 11 / 27}; monday += days{7})
        weekly.push_back({monday, 10, 11, 9, 10, 100});
    for (std::size_t i = 30; i < weekly.size(); ++i)
        weekly[i].date = year_month_day{sys_days{weekly[i].date} + days{4}}; // a Friday from then on
    folder.Write("WEEK.csv", Text(weekly));
    // NONE.csv is never written, yet it still gets an entry, with the single finding that the file
    // cannot be read.
    const auto health = CheckFolderHealth(folder.Path(), {"OLD.csv", "WEEK.csv", "NONE.csv"}, {{}, today});
    ASSERT_EQ(health.size(), 3u);
    ASSERT_EQ(health[0].findings.size(), 2u);
    EXPECT_EQ(health[0].findings[0].kind, FindingKind::Unreadable);
    EXPECT_EQ(health[0].findings[0].first, 2023y / 11 / 20);
    EXPECT_EQ(health[0].findings[1], (Finding{FindingKind::Stale, 2023y / 11 / 21, 2023y / 11 / 30,
                                              "7 sessions behind: the last record is of 2023-11-20"}));
    ASSERT_EQ(health[1].findings.size(), 1u);
    EXPECT_EQ(health[1].findings[0].kind, FindingKind::Period);
    EXPECT_EQ(health[1].findings[0].first, weekly[30].date);
    ASSERT_EQ(health[2].findings.size(), 1u);
    EXPECT_EQ(health[2].findings[0].detail, "the file cannot be read");
}

} // namespace
} // namespace tessaly
