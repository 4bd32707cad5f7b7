// SPDX-License-Identifier: GPL-3.0-or-later
// tessaly-cli check as a script runs it.
#include "core/datafile/folderlock.h"
#include "support/fakequoteserver.h"
#include "support/generatedhistory.h"
#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessaly {
namespace {

using namespace std::chrono;
using test::CommandRun;

// Each test gets its own data folder and home; Check points XDG_CONFIG_HOME and XDG_DATA_HOME into
// that home, so the settings and the health journal the command writes stay there.
class CliCheckTest : public testing::Test {
protected:
    void SetUp() override {
        // Two years of US sessions the check finds nothing wrong with; GOOD.csv keeps them
        // unchanged.
        auto clean = test::CleanHistory(Market::Us, 2021y / 1 / 1, 2022y / 12 / 31);
        data.Write("GOOD.csv", test::Text(clean));
        auto damaged = clean;
        // The units finding expected below spans clean[100] to clean[102], three bars about 100
        // times the prices around them; this scaling makes them.
        test::Scale(damaged, 100, 103, 100);
        // The scaling comes first, so indexes 100 to 102 still match clean; dropping index 200
        // then leaves the one missing session the hole finding names.
        damaged.erase(damaged.begin() + 200);
        data.Write("BAD.csv", test::Text(damaged));
        holeDay = IsoText(clean[200].date);
        unitsFirst = IsoText(clean[100].date);
        unitsLast = IsoText(clean[102].date);
    }
    CommandRun Check(const std::string& arguments, bool withStandardError = false) {
        const std::string where = home.Path().string();
        return test::RunCli(TESSALY_CLI, "check --folder '" + data.Path().string() + "' " + arguments,
                            withStandardError,
                            "XDG_CONFIG_HOME='" + where + "/config' XDG_DATA_HOME='" + where + "/data'");
    }

    test::TempFolder data;
    test::TempFolder home;
    std::string holeDay, unitsFirst, unitsLast;
};

// Histories that ended in 2022 are stale by now; every other kind is judged on its own here.
const std::string kButStale = "--kind hole,closed,units,split,spike,bar,order,unreadable,period";

TEST_F(CliCheckTest, OneFindingALineInDateOrderAndASummary) {
    // Findings come one a line, tab-separated as symbol, kind, first date, last date and detail;
    // BAD's units finding precedes its hole because its dates are earlier, and any finding makes
    // the status 1.
    CommandRun run = Check(kButStale + " GOOD BAD");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "BAD\tunits\t" + unitsFirst + "\t" + unitsLast +
                           "\t3 bars about 100 times the prices around them\n" + "BAD\thole\t" + holeDay +
                           "\t" + holeDay + "\t1 session without a record\n");
    // The summary shows only when standard error is captured, so it is written there and not among
    // the findings.
    run = Check(kButStale + " GOOD", true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1 security checked: 1 clean\n");
    // Without --kind the stale check runs too, so GOOD is no longer clean; its stale finding
    // starts on 2023-01-03.
    run = Check("GOOD", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\tstale\t2023-01-03\t"), std::string::npos) << run.out;
}

TEST_F(CliCheckTest, JsonCarriesTheSameFields) {
    // --json prints an array with one object a finding, holding the same five fields as a
    // tab-separated line.
    const CommandRun run = Check("--json --kind hole BAD");
    EXPECT_EQ(run.status, 1);
    const auto findings = nlohmann::json::parse(run.out);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0], (nlohmann::json{{"symbol", "BAD"},
                                           {"kind", "hole"},
                                           {"first", holeDay},
                                           {"last", holeDay},
                                           {"detail", "1 session without a record"}}));
}

TEST_F(CliCheckTest, RecursiveNothingToCheckAndBadUsage) {
    std::filesystem::create_directories(data / "sub" / "deeper");
    // A readable first record, then a third line "x" that is no record.
    data.Write("sub/deeper/BAD.csv", "Date,Open,High,Low,Close,Volume\r\n3-Jan-22,1,1,1,1,1\r\nx\r\n");
    // No symbol is named: --recursive finds the file two folders down, and the finding's dates are
    // those of the one record read.
    CommandRun run = Check("--recursive --kind unreadable");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "BAD\tunreadable\t2022-01-03\t2022-01-03\tline 3 does not read as a record\n");
    // A symbol without a file gives 2, an unknown kind ("holes") 64, and --help alone 0.
    EXPECT_EQ(Check("NONE").status, 2);
    EXPECT_EQ(Check("--kind holes").status, 64);
    EXPECT_EQ(test::RunCli(TESSALY_CLI, "check --help").status, 0);
}

// check --heal against the tests' quote server: a hole it has the bar for is filled, one it lacks is
// confirmed and no longer reported, and each change is printed and kept in the journal.
TEST_F(CliCheckTest, HealFillsAndConfirmsHolesFromTheQuoteServer) {
    test::FakeQuoteServer server;
    ASSERT_TRUE(server.Start());
    const std::string header = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    // The file lacks the sessions of 4 and 9 January 2007; the server has a bar for the 4th only.
    data.Write("MSFT.csv", header + "\r\n3-Jan-07,1,1,1,1,100,1\r\n5-Jan-07,1,1,1,1,100,1"
                                    "\r\n8-Jan-07,1,1,1,1,100,1\r\n10-Jan-07,1,1,1,1,100,1");
    server.SetHistory("MSFT",
                      {"2007-01-03,1,1,1,1,100,1", "2007-01-04,1,1.1,0.9,1,100,1", "2007-01-05,1,1,1,1,100,1",
                       "2007-01-08,1,1,1,1,100,1", "2007-01-10,1,1,1,1,100,1"});
    const std::string base = server.BaseUrl();
    // Every host points at the fake server, so healing reaches no outside service.
    const std::string hosts =
        " --historical-host " + base + " --quote-host " + base + " --currency-host " + base;
    CommandRun run = Check("--kind hole --heal" + hosts + " MSFT");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "MSFT\thealed\t2007-01-04\t2007-01-04\tinserted 4-Jan-07,1,1.1,0.9,1,100,1\n"
                       "MSFT\tconfirmed\t2007-01-09\t2007-01-09\tthe sources have no bar for it either\n");
    // The healed record sits between the 3rd and the 5th, in the file's own date format and line
    // ends.
    EXPECT_NE(data.Read("MSFT.csv").find("\r\n4-Jan-07,1,1.1,0.9,1,100,1\r\n5-Jan-07"), std::string::npos);
    const std::string journal = test::ReadFile(home / "data/Norvane/Tessaly/health-journal.tsv");
    EXPECT_NE(journal.find("\t2007-01-04\trecord healed\t => 4-Jan-07,1,1.1,0.9,1,100,1\n"),
              std::string::npos)
        << journal;
    EXPECT_NE(journal.find("\t2007-01-09\thole confirmed\tto 2007-01-09\n"), std::string::npos) << journal;
    // A confirmed hole is no longer reported, so the status is 0; --all reports it again.
    EXPECT_EQ(Check("--kind hole MSFT").status, 0);
    run = Check("--kind hole --all MSFT");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "MSFT\thole\t2007-01-09\t2007-01-09\t1 session without a record\n");
}

// check --heal on a folder another run holds changes nothing there and says so, as download does.
TEST_F(CliCheckTest, HealOnAFolderAnotherRunHoldsTouchesNothing) {
    test::FakeQuoteServer server;
    ASSERT_TRUE(server.Start());
    FolderLock other;
    // This lock stands for the other run and is held for the whole test.
    ASSERT_EQ(other.TryLock(data.Path()), FolderLock::Result::Locked);
    const std::string before = data.Read("BAD.csv");
    const std::string base = server.BaseUrl();
    const CommandRun run = Check(kButStale + " --heal --historical-host " + base + " --quote-host " + base +
                                     " --currency-host " + base + " BAD",
                                 true);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("tessaly-cli: another run is updating " + data.Path().string()), std::string::npos)
        << run.out;
    // No request reached the server, so the command stopped before downloading anything.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(data.Read("BAD.csv"), before);
    EXPECT_FALSE(std::filesystem::exists(home / "data/Norvane/Tessaly/health-journal.tsv"));
}

} // namespace
} // namespace tessaly
