// SPDX-License-Identifier: GPL-3.0-or-later
// tessaly-cli metastock and convert-metastock as a script runs them.
#include "core/datafile/folderlock.h"
#include "support/casename.h"
#include "support/heldfifo.h"
#include "support/runcommand.h"
#include "support/strictmetastockreader.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessaly {
namespace {

using test::CommandRun;

// Joins the header and each given line with CRLF and adds no line break at the end; for example,
// {"a", "b"} gives the header, "\r\n", "a", "\r\n", "b".
std::string Source(std::initializer_list<std::string_view> lines) {
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    for (std::string_view line : lines)
        text += "\r\n" + std::string(line);
    return text;
}

// A MetaStock folder converted from IBM (three days) and MSFT (two days).
class CliMetaStockTest : public testing::Test {
protected:
    // Every test starts from this converted folder; the ASSERT stops the test at once if the
    // conversion fails, so later checks never read a half-built folder. The tests expect IBM in
    // F1.DAT and MSFT in F2.DAT.
    void SetUp() override {
        data.Write("IBM.csv", Source({"28-Feb-05,1,2,0.5,1.5,100,1.5", "1-Mar-05,2,3,1,2,200,2",
                                      "2-Mar-05,3,4,2,3,300,3"}));
        data.Write("MSFT.csv", Source({"1-Mar-05,5,5,5,5,500,5", "2-Mar-05,6,6,6,6,600,6"}));
        ASSERT_EQ(
            Run("convert-metastock --folder '" + data.Path().string() + "' --out '" + dir + "' IBM MSFT")
                .status,
            0);
    }
    // Each command gets a fresh temporary home that XDG_CONFIG_HOME and XDG_DATA_HOME point into,
    // so settings or data from an earlier run or from the user cannot change its result.
    CommandRun Run(const std::string& arguments) {
        const test::TempFolder home;
        const std::string where = home.Path().string();
        return test::RunCli(TESSALY_CLI, arguments, true,
                            "XDG_CONFIG_HOME='" + where + "/config' XDG_DATA_HOME='" + where + "/data'");
    }
    // The folder is wrapped in single quotes so a path with spaces stays one argument; `rest` goes
    // in as written, so callers quote names with spaces themselves, as in 'Apple Inc'.
    CommandRun MetaStock(const std::string& subcommand, const std::string& rest = {}) {
        return Run("metastock " + subcommand + " '" + dir + "' " + rest);
    }
    // Empty when the strict reader reads `dir` without complaint, which is why tests compare the
    // result with "".
    std::string Problem() {
        std::string problem;
        test::ReadStrictly(dir, problem);
        return problem;
    }

    test::TempFolder data;
    test::TempFolder output;
    // Built from `output`, which is declared above it and so already exists when this initializer
    // runs.
    std::string dir = (output / "ms").string();
};

// A list line holds, separated by tabs, the data file, symbol, name, period, first and last date
// and record count. Dumping a symbol that is not in the folder exits 1.
TEST_F(CliMetaStockTest, ListAndDumpPrintOneLinePerSecurityAndRecord) {
    const CommandRun list = MetaStock("list");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "F1.DAT\tIBM\tIBM\tD\t20050228\t20050302\t3\n"
                        "F2.DAT\tMSFT\tMSFT\tD\t20050301\t20050302\t2\n");
    const CommandRun dump = MetaStock("dump", "MSFT");
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, "20050301\t5\t5\t5\t5\t5\t0\n20050302\t6\t6\t6\t6\t6\t0\n");
    EXPECT_EQ(MetaStock("dump", "NONE").status, 1);
}

// Symbols are compared without regard to case, so "ibm" collides with IBM and find matches 'apple
// inc'. Once F2 and F3 are deleted, the next add gets F2.DAT again, the lowest free number.
TEST_F(CliMetaStockTest, AddRenameFindAndDeleteSecurities) {
    CommandRun run = MetaStock("add", "AAPL 20050101 20050131 --name Apple");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "F3.DAT\n");
    run = MetaStock("add", "ibm");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("collision: IBM is already in"), std::string::npos) << run.out;

    EXPECT_EQ(MetaStock("rename", "AAPL APL --name 'Apple Inc'").status, 0);
    run = MetaStock("rename", "APL MSFT");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("collision: MSFT is already in"), std::string::npos) << run.out;
    run = MetaStock("find", "'apple inc'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "F3.DAT\tAPL\tApple Inc\tD\t20050101\t20050131\t0\n");
    EXPECT_EQ(MetaStock("find", "Nobody").status, 1);

    EXPECT_EQ(MetaStock("delete", "APL MSFT").status, 0);
    EXPECT_EQ(MetaStock("list").out, "F1.DAT\tIBM\tIBM\tD\t20050228\t20050302\t3\n");
    run = MetaStock("delete", "NONE");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("no security NONE in"), std::string::npos) << run.out;
    EXPECT_EQ(MetaStock("add", "NEW").out, "F2.DAT\n");
    EXPECT_EQ(MetaStock("delete-file", "F2.DAT").status, 0);
    run = MetaStock("delete-file", "F9.DAT");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "tessaly-cli: MetaLib: Can not find security file\n"
                       "tessaly-cli: cannot delete the security of F9.DAT\n");
    EXPECT_EQ(Problem(), "");
}

// update-record changes only a date that already exists. The range of delete-records includes both
// ends: 20050101 to 20050228 removes only 28-Feb, after which the master's first date becomes
// 20050301 and its count 2. A date written with dashes exits 64, not the 1 of a failed command.
TEST_F(CliMetaStockTest, RecordsAreUpdatedAndDeletedWithTheMasterDates) {
    EXPECT_EQ(MetaStock("update-record", "IBM 20050302 7 8 6 7.5 900").status, 0);
    CommandRun run = MetaStock("update-record", "IBM 20050303 1 1 1 1 1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("IBM has no record of 20050303"), std::string::npos) << run.out;
    EXPECT_EQ(MetaStock("delete-records", "IBM 20050101 20050228").status, 0);
    EXPECT_EQ(MetaStock("dump", "IBM").out, "20050301\t2\t3\t1\t2\t2\t0\n20050302\t7\t8\t6\t7.5\t900\t0\n");
    // rfind(..., 0) == 0 tests only that the listing begins with IBM's line.
    EXPECT_EQ(MetaStock("list").out.rfind("F1.DAT\tIBM\tIBM\tD\t20050301\t20050302\t2\n", 0), 0u);
    EXPECT_EQ(MetaStock("delete-records", "IBM 2005-03-01 20050302").status, 64);
    EXPECT_EQ(Problem(), "");
}

// Once one data file's header is damaged, check names the fault, and delete and convert-metastock
// refuse to touch the folder, even for another security. repair must then bring back the same
// records, keep the old folder beside it under a "ms.backup-" name, and leave exactly one such
// backup.
TEST_F(CliMetaStockTest, CheckSaysWhatIsWrongAndRepairMendsIt) {
    EXPECT_EQ(MetaStock("check").status, 0);
    const std::string records = MetaStock("dump", "IBM").out;
    std::string bytes = test::ReadFile(output / "ms/F1.DAT");
    bytes[2] = 9; // the header counts 9 slots, the file holds 4
    test::WriteFile(output / "ms/F1.DAT", bytes);

    CommandRun run = MetaStock("check");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "IBM: F1.DAT counts 9 slots but holds 4\n");
    run = MetaStock("delete", "MSFT");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("is damaged (IBM: F1.DAT counts 9 slots but holds 4)"), std::string::npos)
        << run.out;
    EXPECT_EQ(Run("convert-metastock --folder '" + data.Path().string() + "' --out '" + dir + "' IBM").status,
              1);

    run = MetaStock("repair");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("the old folder is kept as " + dir + ".backup-"), std::string::npos) << run.out;
    EXPECT_EQ(MetaStock("check").status, 0);
    EXPECT_EQ(Problem(), "");
    EXPECT_EQ(MetaStock("dump", "IBM").out, records);
    EXPECT_EQ(MetaStock("list").out, "F1.DAT\tIBM\tIBM\tD\t20050228\t20050302\t3\n"
                                     "F2.DAT\tMSFT\tMSFT\tD\t20050301\t20050302\t2\n");
    std::size_t backups = 0;
    // Adding the bool counts each entry whose name has the backup prefix.
    for (const auto& entry : std::filesystem::directory_iterator(output.Path()))
        backups += entry.path().filename().string().starts_with("ms.backup-");
    EXPECT_EQ(backups, 1u);
}

// F256.MWD, a copy of F1, is listed nowhere, and the F3.DAT copy of MSFT belongs to no security;
// check reports both, and add refuses. After repair, F3.DAT holds IBM's three records under the
// symbol F256, the data of F256.MWD, and not the MSFT copy that stood there before.
TEST_F(CliMetaStockTest, CheckNamesLeftOversAndALostXmasterWhichRepairListsAgain) {
    const std::filesystem::path folder = output / "ms";
    std::filesystem::copy_file(folder / "F1.DAT", folder / "F256.MWD");
    std::filesystem::copy_file(folder / "F2.DAT", folder / "F3.DAT");
    CommandRun run = MetaStock("check");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "XMASTER missing: F256.MWD is listed nowhere; a repair lists them again\n"
                       "F3.DAT is listed for no security\n");
    EXPECT_EQ(MetaStock("add", "NEW").status, 1);

    run = MetaStock("repair");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("listed again without its symbol: F256.MWD as F256"), std::string::npos)
        << run.out;
    EXPECT_EQ(MetaStock("list").out, "F1.DAT\tIBM\tIBM\tD\t20050228\t20050302\t3\n"
                                     "F2.DAT\tMSFT\tMSFT\tD\t20050301\t20050302\t2\n"
                                     "F3.DAT\tF256\tF256\tD\t20050228\t20050302\t3\n");
    EXPECT_EQ(MetaStock("check").status, 0);
}

// repair must rebuild MASTER from what is left, so that list prints exactly what it printed before
// the removal.
TEST_F(CliMetaStockTest, RepairRebuildsAMissingMaster) {
    const std::string listed = MetaStock("list").out;
    std::filesystem::remove(output / "ms/MASTER");
    EXPECT_EQ(MetaStock("check").status, 1);
    const CommandRun run = MetaStock("repair");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(MetaStock("list").out, listed);
    EXPECT_EQ(Problem(), "");
}

// A FIFO in place of a data file is named by every command that meets it, and waited on by none.
struct FifoCase {
    // The subcommand, or "convert-metastock", which is run through Run with its own arguments
    // instead of the ones below.
    const char* command;
    const char* arguments; // after the folder
    // Text that the output must contain.
    const char* named;
};

// Makes gtest print only the command name when it shows a case.
void PrintTo(const FifoCase& c, std::ostream* out) {
    *out << c.command;
}

class CliMetaStockFifoTest : public CliMetaStockTest, public testing::WithParamInterface<FifoCase> {};

// F2.DAT, MSFT's data file, is replaced by a FIFO. Every command must exit 1 and name the file,
// and the FIFO must still be there at the end, so no command replaced it.
TEST_P(CliMetaStockFifoTest, FifoDataFileIsNamed) {
    const test::HeldFifo fifo(output / "ms/F2.DAT");
    ASSERT_TRUE(fifo.IsOpen());
    // convert-metastock takes --folder and --out instead of a DIR argument, so it cannot go
    // through MetaStock.
    const CommandRun run =
        std::string_view(GetParam().command) == "convert-metastock"
            ? Run("convert-metastock --folder '" + data.Path().string() + "' --out '" + dir + "' MSFT")
            : MetaStock(GetParam().command, GetParam().arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(GetParam().named), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::is_fifo(output / "ms/F2.DAT"));
}

// The case name comes from the command through test::CaseName, because gtest accepts only letters,
// digits and underscores in a name and the commands contain hyphens.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliMetaStockFifoTest,
    testing::Values(FifoCase{"check", "", "MSFT: F2.DAT not a regular file"},
                    FifoCase{"update-record", "MSFT 20050301 1 1 1 1 1", "F2.DAT: not a regular file"},
                    FifoCase{"convert-metastock", "", "F2.DAT: not a regular file"}),
    [](const testing::TestParamInfo<FifoCase>& info) { return test::CaseName(info.param.command); });

// Holding the folder's lock in this process makes a writing command fail at once with status 1 and
// a message instead of waiting; list, which only reads, still succeeds.
TEST_F(CliMetaStockTest, WritesWaitForNoOtherRun) {
    FolderLock lock;
    ASSERT_EQ(lock.TryLock(dir), FolderLock::Result::Locked);
    const CommandRun run = MetaStock("delete", "IBM");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("another run is updating " + dir), std::string::npos) << run.out;
    EXPECT_EQ(MetaStock("list").status, 0);
}

// IBM and ibm differ only in case, so they collide; the whole run then exits 1 and names the
// collision.
TEST_F(CliMetaStockTest, ConvertExitsNonZeroWhenASecurityIsSkipped) {
    data.Write("ibm.csv", Source({"1-Mar-05,9,9,9,9,9,9"}));
    const CommandRun run =
        Run("convert-metastock --folder '" + data.Path().string() + "' --out '" + dir + "' IBM ibm MSFT");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("ibm: collision with IBM"), std::string::npos) << run.out;
}

class CliMetaStockHelpTest : public testing::TestWithParam<const char*> {};

// Every subcommand must answer --help with status 0 and output that starts with its usage line,
// which takes DIR first.
TEST_P(CliMetaStockHelpTest, EverySubcommandAnswersHelp) {
    const CommandRun run = test::RunCli(TESSALY_CLI, std::string("metastock ") + GetParam() + " --help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind(std::string("Usage: tessaly-cli metastock ") + GetParam() + " DIR", 0), 0u)
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(Subcommands, CliMetaStockHelpTest,
                         testing::Values("list", "dump", "add", "rename", "delete", "delete-file",
                                         "delete-records", "update-record", "find", "check", "repair"));

} // namespace
} // namespace tessaly
