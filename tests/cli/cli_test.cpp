// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/securityfiles.h"
#include "core/datafile/securityrow.h"
#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessaly {
namespace {

using test::CommandRun;

// tessaly-cli with settings and data folders of its own, so neither the user's settings nor another
// test running beside this one has a say.
CommandRun RunCli(const std::string& arguments, bool withStandardError = false) {
    // A new folder on each call, so no two runs share settings or data.
    const test::TempFolder home;
    const std::string where = home.Path().string();
    return test::RunCli(TESSALY_CLI, arguments, withStandardError,
                        "XDG_CONFIG_HOME='" + where + "/config' XDG_DATA_HOME='" + where + "/data'");
}

TEST(CliTest, VersionAndHelp) {
    EXPECT_EQ(RunCli("--version").out, "Tessaly 1.07.600\n");
    const CommandRun help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("list [--folder DIR]"), std::string::npos);
}

// The version line warns when the shipped files are neither in ../share/tessaly nor beside the
// program, and is quiet when they are in either place; the current directory plays no part.
TEST(CliTest, VersionFindsTheShippedFilesFromWhereTheProgramIs) {
    // program and database are paths inside the temporary tree; found says whether the version
    // line must stay free of the warning.
    struct Layout {
        const char* program;
        const char* database;
        bool found;
    };
    // The file counts in share/tessaly one level up from bin, or right beside the program; a file
    // with another name in bin, or the right name one folder too deep, both count as missing.
    for (const Layout& layout :
         {Layout{"bin/tessaly-cli", "share/tessaly/SymbolDatabaseEx2.dta", true},
          Layout{"tessaly-cli", "SymbolDatabaseEx2.dta", true},
          Layout{"bin/tessaly-cli", "bin/SymbolDatabase.dta", false},
          Layout{"bin/tessaly-cli", "share/tessaly/help/SymbolDatabaseEx2.dta", false}}) {
        test::TempFolder tree;
        const std::filesystem::path program = tree.Path() / layout.program;
        const std::filesystem::path database = tree.Path() / layout.database;
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::create_directories(database.parent_path());
        // A copy of the real program, so it looks for the files relative to where the copy is.
        std::filesystem::copy_file(TESSALY_CLI, program);
        test::WriteFile(database, "x");
        // Running from / shows the current directory plays no part; standard error is merged so
        // the warning lands in out.
        const CommandRun run = test::RunCommand("cd / && '" + program.string() + "' --version 2>&1");
        EXPECT_EQ(run.status, 0) << layout.program << " " << layout.database;
        if (layout.found)
            EXPECT_EQ(run.out, "Tessaly 1.07.600\n") << layout.database;
        else
            EXPECT_NE(run.out.find("the shipped files are missing: no SymbolDatabaseEx2.dta in"),
                      std::string::npos)
                << run.out;
    }
}

// COMMAND --help and -h print the command's usage and what it does on standard output, whatever
// follows them, and run nothing.
class CliCommandHelpTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CliCommandHelpTest, PrintsTheCommandsUsageAndDescription) {
    const std::string command = GetParam();
    for (const std::string& asked :
         {command + " --help", command + " -h", command + " -h --folder /nowhere X"}) {
        const CommandRun run = RunCli(asked + " 2>&1");
        EXPECT_EQ(run.status, 0) << asked;
        const std::string usage = "Usage:\n  tessaly-cli " + command;
        EXPECT_EQ(run.out.rfind(usage, 0), 0U) << asked << "\n" << run.out;
        // The character right after the command name must be a space or a newline, so the name is
        // not just a prefix of a longer word.
        EXPECT_NE(std::string(" \n").find(run.out.at(usage.size())), std::string::npos) << asked;
        // The command's own usage, not the general one.
        EXPECT_EQ(run.out.find("Usage: tessaly-cli COMMAND"), std::string::npos) << asked;
        EXPECT_GT(run.out.find("\n\n"), 0U) << asked;
        EXPECT_EQ(run.out.back(), '\n') << asked;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CliCommandHelpTest,
                         ::testing::Values("list", "show", "download", "report", "convert-ascii", "option",
                                           "convert-metastock", "metastock", "config", "schedule"));

TEST(CliTest, HelpAfterTheEndOfOptionsIsAnOperand) {
    // After "--", --help is taken as a symbol, so show looks for its data file and exits 1.
    const CommandRun run = RunCli("show -- --help", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("no data file for --help"), std::string::npos) << run.out;
}

TEST(CliTest, DownloadHelpNamesTheSourcesAndTheExitStatuses) {
    const CommandRun run = RunCli("download --help");
    for (const char* text :
         {"--source chart|tiingo|csv", "--fallback SOURCE|none", "[--wait]", "[--folder DIR]...",
          "Exit status: 0 all fine, 1 some symbols failed (or a failure), 2 nothing could be "
          "done,\n64 bad usage, 130 interrupted; over several folders, the worst of theirs.\n"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

TEST(CliTest, BadUsageExitsWith64AndShowsUsage) {
    for (const char* arguments :
         {"", "frobnicate", "list --colour red", "show", "show A B", "list --folder"}) {
        const CommandRun run = RunCli(arguments, true);
        EXPECT_EQ(run.status, 64) << arguments;
        EXPECT_NE(run.out.find("Usage: tessaly-cli"), std::string::npos) << arguments;
    }
}

TEST(CliTest, ListPrintsOneLinePerDataFile) {
    test::TempFolder folder;
    folder.Write(
        "ibm.csv",
        "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-05,1,1,1,2,5,2\r\n4-Jan-05,2,2,2,1,5,1");
    // Neither notes.txt nor OLD.CSV appears in the output.
    folder.Write("notes.txt", "x");
    folder.Write("OLD.CSV", "x");
    const CommandRun run = RunCli("list --folder '" + folder.Path().string() + "'");
    EXPECT_EQ(run.status, 0);
    // The symbol comes out upper-cased from ibm.csv; the last field is the record count, which
    // --no-records leaves out.
    EXPECT_EQ(run.out, "IBM\tDaily\t3-Jan-05\t4-Jan-05\t+-===\t2\n");
    const CommandRun rowValues = RunCli("list --no-records --folder '" + folder.Path().string() + "'");
    EXPECT_EQ(rowValues.status, 0);
    EXPECT_EQ(rowValues.out, "IBM\tDaily\t3-Jan-05\t4-Jan-05\t+-===\n");
}

TEST(CliTest, ListKeepsTheFolderOrderOfAFolderReadInBatches) {
    test::TempFolder folder;
    // 300 files, so the folder is read in more than one batch.
    for (int i = 0; i < 300; ++i)
        folder.Write("S" + std::to_string(i) + ".csv", "Date\r\n3-Jan-05,1,1,1,2,5,2");
    std::string expected;
    // The expected order is the one ListSecurityFileNames gives; the CLI must keep it rather than
    // sort.
    for (const std::string& name : ListSecurityFileNames(folder.Path()))
        expected += SymbolFromFileName(name) + "\tWeekly\t3-Jan-05\t3-Jan-05\t+====\t1\n";
    EXPECT_EQ(RunCli("list --folder '" + folder.Path().string() + "'").out, expected);
}

// A symbol or a value with a tab, a line break or an escape byte stays within its field and its row.
TEST(CliTest, ListAndShowEscapeControlCharacters) {
    test::TempFolder folder;
    // The close carries an escape byte and the volume a tab.
    const std::string records =
        "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-05,1,1,1,2\x1b,5\t6,2\r\n"
        "4-Jan-05,1,1,1,2,5,2\r\n";
    // A file name with a tab gives a symbol with a tab.
    folder.Write("A\tB.csv", records);
    folder.Write("IBM.csv", records);
    const std::string where = " --folder '" + folder.Path().string() + "'";
    const CommandRun list = RunCli("list" + where);
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("A\\tB\tDaily\t3-Jan-05\t4-Jan-05\t"), std::string::npos) << list.out;
    const CommandRun show = RunCli("show IBM" + where);
    EXPECT_EQ(show.status, 0);
    // show prints date, open, high, low, close and volume, with each control character escaped
    // inside its field.
    EXPECT_EQ(show.out, "3-Jan-05\t1\t1\t1\t2\\x1b\t5\\t6\n4-Jan-05\t1\t1\t1\t2\t5\n");
}

TEST(CliTest, ShowPrintsTheRecordsAndFailsForAMissingFile) {
    test::TempFolder folder;
    folder.Write("ibm.csv",
                 "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-05,1,1.5,0.5,2,5,2\r\n\r\n4-Jan-05,2");
    const std::string where = " --folder '" + folder.Path().string() + "'";
    const CommandRun run = RunCli("show IBM" + where);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "3-Jan-05\t1\t1.5\t0.5\t2\t5\n4-Jan-05\t2\t\t\t\t\n");
    const CommandRun missing = RunCli("show DELL" + where, true);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("DELL"), std::string::npos);
}

TEST(CliTest, ConvertMetaStockThenListAndDump) {
    test::TempFolder folder;
    folder.Write("IBM.csv",
                 "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n28-Feb-05,20,22,18,20,4821300,10");
    const std::string data = "'" + folder.Path().string() + "'";
    const std::string out = "'" + (folder / "ms").string() + "'";
    // Exit status 1 when one of the requested symbols has no data file.
    EXPECT_EQ(RunCli("convert-metastock --folder " + data + " --out " + out + " IBM NONE").status, 1);
    EXPECT_EQ(RunCli("convert-metastock --folder " + data + " --out " + out + " IBM").status, 0);
    // Leaving out --out is bad usage.
    EXPECT_EQ(RunCli("convert-metastock --folder " + data + " IBM").status, 64);
    const CommandRun list = RunCli("metastock list " + out);
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "F1.DAT\tIBM\tIBM\tD\t20050228\t20050228\t1\n");
    const CommandRun dump = RunCli("metastock dump " + out + " ibm");
    // The symbol is matched regardless of case.
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, "20050228\t10\t11\t9\t10\t48213\t0\n");
    EXPECT_EQ(RunCli("metastock dump " + out + " NONE").status, 1);
    // A folder of CSV files is not a MetaStock folder, so list exits 1; with no folder at all it
    // is bad usage.
    EXPECT_EQ(RunCli("metastock list " + data).status, 1);
    EXPECT_EQ(RunCli("metastock list").status, 64);
}

} // namespace
} // namespace tessaly
