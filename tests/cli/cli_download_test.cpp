// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/folderlock.h"
#include "support/fakequoteserver.h"
#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

// The header line of the stored data files. Tests prepend it when they build a file or an expected
// content.
constexpr std::string_view kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

using CliRun = CommandRun;

// tessaly-cli download and report against the fake server, with settings and program folder in
// temporary folders.
class CliDownloadTest : public ::testing::Test {
protected:
    // The fake server must listen before a test builds commands from BaseUrl() or Port().
    void SetUp() override { ASSERT_TRUE(server_.Start()); }

    // Both XDG homes point under home_, so settings go to home_/config and the report files to
    // home_/data, where the tests read them.
    CliRun Run(const std::string& arguments, bool withStandardError = false) const {
        return RunCli(TESSALY_CLI, arguments, withStandardError,
                      "XDG_DATA_HOME='" + home_.Path().string() + "/data' XDG_CONFIG_HOME='" +
                          home_.Path().string() + "/config'");
    }

    // Points the data folder and all three hosts at the test's own folder and fake server; `rest`
    // holds the options and symbols.
    std::string Download(const std::string& rest) const {
        const std::string base = server_.BaseUrl();
        return "download --folder '" + folder_.Path().string() + "' --historical-host " + base +
               " --quote-host " + base + " --currency-host " + base + " " + rest;
    }

    // Declared first, so it is destroyed after the two folders.
    FakeQuoteServer server_;
    TempFolder folder_;
    TempFolder home_;
};

TEST_F(CliDownloadTest, DownloadUpdatesTheFolderAndPrintsTheReport) {
    server_.SetHistory("MSFT", {"2007-01-02,29.91,30.25,29.53,29.86,76935100,29.86",
                                "2007-01-03,29.86,29.97,29.44,29.81,45774500,29.81"});
    server_.SetHistory("IBM", {"2007-01-03,97.18,98.79,96.88,97.27,9196800,48.635"});
    folder_.Write("IBM.csv", std::string(kHeader) + "\r\n2-Jan-07,1,1,1,1,1,1\r\n3-Jan-07,1,1,1,1,1,1");
    // The server's MSFT history has two days, but --from and --to keep only 2007-01-03. IBM.csv
    // already holds that day, so IBM gets no new record.
    const CliRun run = Run(Download("--from 2007-01-03 --to 2007-01-03 MSFT XYZQ IBM"));
    EXPECT_EQ(run.status, 1); // XYZQ is not found
    // IBM is up to date, and the server has no recent quote for it: a failure, named as one.
    EXPECT_EQ(
        run.out,
        "0\tIBM\tbad answer: the recent quote is unusable\n0\tXYZQ\tInvalid symbol\n1\tMSFT\tSuccess\n");
    EXPECT_EQ(folder_.Read("MSFT.csv"),
              std::string(kHeader) + "\r\n3-Jan-07,29.86,29.97,29.44,29.81,45774500,29.81");
    // report.txt keeps command-line order and codes each symbol: 1 updated, -1 not found, 0
    // otherwise. The printed report shows XYZQ as 0 with "Invalid symbol" instead.
    EXPECT_EQ(ReadFile(home_.Path() / "data/Norvane/Tessaly/report.txt"), "MSFT,1\r\nXYZQ,-1\r\nIBM,0\r\n");

    // The run stores the default Endpoints group. The stored historical host is still the default,
    // so the hosts given on the command line apply to that run only.
    const std::string settings = ReadFile(home_.Path() / "config/Norvane/Tessaly.conf");
    EXPECT_NE(settings.find("[Endpoints]"), std::string::npos);
    EXPECT_NE(settings.find("HistoricalHost=yahoo-chart+https://query1.finance.yahoo.com/"),
              std::string::npos);
    EXPECT_NE(settings.find("CurrencyHost="), std::string::npos);

    // `report` reprints the last run's report exactly as the run printed it.
    const CliRun report = Run("report");
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.out, run.out);

    // --overwrite writes the week anew, rescaled and dated by its Monday; the stored days stay.
    const CliRun again = Run(Download("--from 2007-01-03 --to 2007-01-03 --period weekly --overwrite IBM"));
    EXPECT_EQ(again.out, "1\tIBM\tSuccess\n");
    // The weekly record comes from the 3 Jan 2007 bar, scaled by adjusted close over close: 48.635
    // / 97.27 = 0.5. That gives open 48.590, high 49.395 and low 48.440, with volume unchanged. It
    // is dated Monday 1-Jan-07 and sorts before the two stored days, which stay.
    EXPECT_EQ(folder_.Read("IBM.csv"), std::string(kHeader) +
                                           "\r\n1-Jan-07,48.590,49.395,48.440,48.635,9196800,48.635"
                                           "\r\n2-Jan-07,1,1,1,1,1,1\r\n3-Jan-07,1,1,1,1,1,1");
}

// The issue's --overwrite: a close above the high and a day of zeros keep the stored days, are named
// on standard error by their dates, and the run still succeeds, since no stored record was lost.
TEST_F(CliDownloadTest, OverwriteKeepsTheStoredDaysOfBadBarsAndNamesThem) {
    // The bar of the 26th closes at 33, above its high of 11. The bar of the 27th is all zeros,
    // and only the 28th is sound.
    server_.SetHistory("MSFT", {"2024-06-26,10,11,10,33,100,33", "2024-06-27,0,0,0,0,0,0",
                                "2024-06-28,28,29,27,28.5,100,28.5"});
    const std::string stored = "\r\n24-Jun-24,24,24,24,24,1,24\r\n25-Jun-24,25,25,25,25,1,25"
                               "\r\n26-Jun-24,10,11,10,10.5,1,10.5\r\n27-Jun-24,27,27,27,27,1,27";
    folder_.Write("MSFT.csv", std::string(kHeader) + stored);
    const CliRun run = Run(Download("--from 2024-06-24 --to 2024-06-28 --overwrite MSFT"), true);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(
        run.out.find("tessaly-cli: MSFT: bad bar dropped: 2024-06-26: close 33 outside low..high 10..11\n"),
        std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("tessaly-cli: MSFT: bad bar dropped: 2024-06-27: a price zero, negative or missing\n"),
        std::string::npos)
        << run.out;
    // Only the 28th is added. The stored 26th and 27th keep their values in place of the dropped
    // bars.
    EXPECT_EQ(folder_.Read("MSFT.csv"),
              std::string(kHeader) + stored + "\r\n28-Jun-24,28,29,27,28.5,100,28.5");
    // The 4 kept days are the 24th and 25th, which the server lacks, and the 26th and 27th, whose
    // bars were dropped.
    EXPECT_EQ(ReadFile(home_.Path() / "data/Norvane/Tessaly/report-details.tsv"),
              "MSFT\t1\tupdated (1 record; 4 stored days the source does not have were kept; 2 bad bars "
              "dropped: 2024-06-26, 2024-06-27)\tcsv\n");
}

// With the quote server down the run stops after the first three symbols with one line naming the
// server, prints the rows it tried, and exits with 2 as a run whose every symbol failed always has.
TEST_F(CliDownloadTest, UnreachableServerStopsTheRunWithOneLine) {
    // The port and the command are both built before Stop, while the server still listens, so the
    // message check knows the address.
    const std::string port = std::to_string(server_.Port());
    const std::string download = Download("--from 2007-01-03 --to 2007-01-05 AA BB CC DD EE");
    server_.Stop();
    const CliRun run = Run(download, true);
    EXPECT_EQ(run.status, 2);
    // Of five symbols, three were tried before the run stopped; the message counts the other 2.
    EXPECT_NE(run.out.find("tessaly-cli: cannot reach the quote server 127.0.0.1:" + port +
                           ": connection refused; 2 symbols not tried\n"),
              std::string::npos)
        << run.out;
    // Symbols never tried get no row, so DD appears nowhere.
    EXPECT_EQ(run.out.find("DD"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(home_.Path() / "data/Norvane/Tessaly/report.txt"), "AA,0\r\nBB,0\r\nCC,0\r\n");
}

TEST_F(CliDownloadTest, FailedSymbolsAreNamedAndTheRunGoesOn) {
    using Trouble = FakeQuoteServer::Trouble;
    // A maintenance page in place of prices: no new attempt can mend it.
    server_.SetTrouble(FakeQuoteServer::Request::Historical, "MSFT",
                       {Trouble::Kind::Body, 0, "<html><body>Down for maintenance</body></html>\n"});
    server_.SetHistory("IBM", {"2007-01-03,97.18,98.79,96.88,97.27,9196800,97.27"});
    // The exit status is 1, not 2, because IBM succeeds.
    const CliRun run = Run(Download("--from 2007-01-03 --to 2007-01-05 --period weekly MSFT XYZQ IBM"), true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("tessaly-cli: MSFT: bad answer"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tessaly-cli: XYZQ: not found\n"), std::string::npos) << run.out;
    // The printed report gives the failure's reason where the source answered nothing usable.
    EXPECT_NE(run.out.find("0\tMSFT\tbad answer: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("No new data available"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1\tIBM\tSuccess\n"), std::string::npos);
    const std::string details = ReadFile(home_.Path() / "data/Norvane/Tessaly/report-details.tsv");
    EXPECT_TRUE(details.starts_with("MSFT\t0\tbad answer")) << details;
    // Each row holds symbol, code, text and a last field that is "csv" or empty; MSFT's is empty.
    EXPECT_TRUE(details.ends_with("\t\nXYZQ\t-1\tnot found\tcsv\nIBM\t1\tupdated\tcsv\n")) << details;
    const CliRun report = Run("report");
    // "MSFT\t0\t" takes 7 characters, so this substr is the third field up to the next tab: the
    // reason `report` must print for MSFT.
    EXPECT_EQ(report.out, "1\tIBM\tSuccess\n0\tXYZQ\tInvalid symbol\n0\tMSFT\t" +
                              details.substr(7, details.find('\t', 7) - 7) + "\n");

    // Nothing could be done: every symbol failed.
    EXPECT_EQ(Run(Download("--from 2007-01-03 --to 2007-01-05 --period weekly MSFT"), true).status, 2);
}

TEST_F(CliDownloadTest, FolderHeldByAnotherRunExitsWithTwoAndTouchesNothing) {
    // A leftover writer temporary. Its name starts with a dot, as the writer's temporaries do.
    folder_.Write(".IBM.csv.tmp-abcd1234", "");
    FolderLock other;
    // Holds the folder's lock from this process, so the CLI sees another run at work.
    ASSERT_EQ(other.TryLock(folder_.Path()), FolderLock::Result::Locked);
    const CliRun run = Run(Download("--from 2007-01-03 --to 2007-01-05 IBM"), true);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("another run is updating " + folder_.Path().string()), std::string::npos)
        << run.out;
    // The refused run makes no request and leaves the temporary in place: a locked folder is not
    // cleaned either.
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(std::filesystem::exists(folder_ / ".IBM.csv.tmp-abcd1234"));
}

TEST_F(CliDownloadTest, InterruptedRunExitsWith130AndWritesTheReport) {
    using Trouble = FakeQuoteServer::Trouble;
    server_.SetHistory("A", {"2007-01-03,1,1,1,1,1,1"});
    folder_.Write("B.csv", std::string(kHeader) + "\r\n2-Jan-07,2,2,2,2,2,2");
    // B's answer is held until the server stops; the signal comes while the run waits for it.
    server_.SetTimeOutDelay(std::chrono::seconds(60));
    // B's request hangs for up to a minute, which leaves a window in which to send SIGINT while
    // the run waits.
    server_.SetTrouble(FakeQuoteServer::Request::Historical, "B", {Trouble::Kind::TimeOut, 0, ""});
    const std::string environment = "XDG_DATA_HOME='" + home_.Path().string() + "/data' XDG_CONFIG_HOME='" +
                                    home_.Path().string() + "/config'";
    const std::string out = (home_ / "out.txt").string();
    // The shell starts the CLI in the background and waits until B's request shows up in the
    // `requests` file. It then sends SIGINT and prints the CLI's exit status. The CLI's own output
    // goes to out.txt, so the command's stdout is only that number.
    const std::string script = environment + " " + TESSALY_CLI + " " +
                               Download("--from 2007-01-03 --to 2007-01-05 --period weekly A B C") + " >'" +
                               out + "' 2>&1 & pid=$!; while ! grep -q 's=B' '" +
                               (home_ / "requests").string() +
                               "' 2>/dev/null; do sleep 0.05; done; kill -INT $pid; wait $pid; echo $?";
    // The shell cannot see the in-process server's log. This thread copies B's request into the
    // file the script polls, and it stops once that file exists.
    std::thread watcher([this] {
        while (!std::filesystem::exists(home_ / "requests")) {
            for (const std::string& request : server_.Requests()) {
                if (request.find("s=B") != std::string::npos)
                    home_.Write("requests", request);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    home_.Write("interrupt.sh", script);
    const CliRun run = RunCommand("sh '" + (home_ / "interrupt.sh").string() + "'");
    watcher.join();
    // 130 is 128 plus SIGINT's number 2. On failure, the CLI's output is shown.
    EXPECT_EQ(run.out, "130\n") << ReadFile(out);
    EXPECT_EQ(folder_.Read("B.csv"), std::string(kHeader) + "\r\n2-Jan-07,2,2,2,2,2,2");
    // report.txt stops at B, while report-details.tsv also names C as not reached.
    EXPECT_EQ(ReadFile(home_.Path() / "data/Norvane/Tessaly/report.txt"), "A,1\r\nB,0\r\n");
    EXPECT_EQ(ReadFile(home_.Path() / "data/Norvane/Tessaly/report-details.tsv"),
              "A\t1\tupdated\tcsv\nB\t0\tcancelled\t\nC\t0\tnot reached\t\n");
    // Only .csv files remain, so the interrupted write left no temporary, whose name would end in
    // a "tmp-" suffix.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        EXPECT_EQ(entry.path().extension(), ".csv") << entry.path();
}

TEST_F(CliDownloadTest, FullDiskStopsTheRunAndKeepsEveryFileWhole) {
    // A small file system of its own, in a user and mount namespace, filled up before the run.
    const std::string disk = (home_ / "disk").string();
    // unshare -rm maps the user to root in new user and mount namespaces. Inside, sh -c gets the
    // folder as "$0" and tries to mount a 64 KB tmpfs on it. The mount ends with the namespace,
    // and a failure means the system offers no such namespaces.
    const std::string probe =
        "unshare -rm sh -c 'mount -t tmpfs -o size=64k none \"$0\"' '" + folder_.Path().string() + "'";
    if (RunCommand(probe + " 2>/dev/null").status != 0)
        GTEST_SKIP() << "no user namespaces to mount a small file system in";
    server_.SetHistory("A", {"2007-01-03,1,1,1,1,1,1"});
    server_.SetHistory("B", {"2007-01-03,1,1,1,1,1,1"});
    const std::string environment = "XDG_DATA_HOME='" + home_.Path().string() + "/data' XDG_CONFIG_HOME='" +
                                    home_.Path().string() + "/config'";
    const std::string old = std::string(kHeader) + "\r\n2-Jan-07,2,2,2,2,2,2";
    home_.Write("A.csv", old);
    // The script mounts the small disk, copies A.csv onto it and fills the rest with dd; dd fails
    // once the disk is full, hence "; true". It then runs the CLI with only the historical host
    // overridden and prints its status. Finally it copies A.csv out and lists the disk.
    const std::string script = "mkdir -p '" + disk + "' && mount -t tmpfs -o size=64k none '" + disk +
                               "' && cp '" + (home_ / "A.csv").string() + "' '" + disk +
                               "/' && (dd if=/dev/zero of='" + disk + "/fill' bs=4k 2>/dev/null; true) && " +
                               environment + " " + TESSALY_CLI + " download --folder '" + disk +
                               "' --historical-host " + server_.BaseUrl() +
                               " --from 2007-01-03 --to 2007-01-05 --period weekly A B >'" +
                               (home_ / "out.txt").string() + "' 2>&1; echo $?; cp '" + disk + "/A.csv' '" +
                               (home_ / "after.csv").string() + "'; ls -a '" + disk + "'";
    home_.Write("fill.sh", script);
    // The whole script runs in one namespace of its own, so its mount exists only for it.
    const CliRun run = RunCommand("unshare -rm sh '" + (home_ / "fill.sh").string() + "'");
    // Exit status 2, since A failed and B was not reached. The listing holds only A.csv and the
    // filler, so no temporary was left behind.
    EXPECT_EQ(run.out, "2\n.\n..\nA.csv\nfill\n") << ReadFile(home_ / "out.txt");
    EXPECT_EQ(ReadFile(home_ / "after.csv"), old);
    EXPECT_NE(ReadFile(home_ / "out.txt").find("tessaly-cli: A: disk full"), std::string::npos);
    EXPECT_EQ(ReadFile(home_.Path() / "data/Norvane/Tessaly/report-details.tsv"),
              "A\t0\tdisk full\tcsv\nB\t0\tnot reached\t\n");
}

// --all takes the folder's data files of the run's periodicity, and those without records yet; a
// weekly file is left alone by a daily run, which would replace its history.
TEST_F(CliDownloadTest, AllTakesTheFolderDataFilesOfTheRunsPeriodicity) {
    // WEEK's records are a week apart, so a daily run must leave it alone. NEW has no records yet
    // and is taken. notes.txt is not a data file.
    server_.SetHistory("MSFT", {"2007-01-03,29.86,29.97,29.44,29.81,45774500,29.81"});
    server_.SetHistory("NEW", {"2007-01-03,5,5,5,5,5,5"});
    folder_.Write("MSFT.csv", std::string(kHeader) + "\r\n1-Jan-07,1,1,1,1,1,1\r\n2-Jan-07,1,1,1,1,1,1");
    folder_.Write("NEW.csv", std::string(kHeader) + "\r\n");
    const std::string weekly = std::string(kHeader) + "\r\n25-Dec-06,1,1,1,1,1,1\r\n1-Jan-07,1,1,1,1,1,1";
    folder_.Write("WEEK.csv", weekly);
    folder_.Write("notes.txt", "not a data file");
    const CliRun run = Run(Download("--from 2007-01-01 --to 2007-01-03 --all"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\tMSFT\tSuccess\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\tNEW\tSuccess\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("WEEK"), std::string::npos) << run.out;
    EXPECT_EQ(folder_.Read("WEEK.csv"), weekly);
    // WEEK is not even requested from the server.
    for (const std::string& request : server_.Requests())
        EXPECT_EQ(request.find("WEEK"), std::string::npos) << request;

    // A monthly run finds nothing to do.
    const CliRun monthly = Run(Download("--period monthly --all"), true);
    EXPECT_EQ(monthly.status, 0);
    EXPECT_EQ(monthly.out, "tessaly-cli: no monthly data files in " + folder_.Path().string() + "\n");
}

// --all --recursive takes every data file of the folder and of the folders below it, each with the
// periodicity its records tell, in one run whose one report names each file by its place; hidden
// folders are not the library's.
TEST_F(CliDownloadTest, AllRecursiveUpdatesTheFoldersBelowEachFileWithItsPeriodicity) {
    server_.SetHistory("MSFT", {"2007-01-03,29.86,29.97,29.44,29.81,45774500,29.81"});
    server_.SetHistory("IBM", {"2007-01-03,97.18,98.79,96.88,97.27,9196800,97.27"});
    server_.SetHistory("WEEK", {"2007-01-03,5,5,5,5,5,5"});
    const std::string daily = std::string(kHeader) + "\r\n1-Jan-07,1,1,1,1,1,1\r\n2-Jan-07,1,1,1,1,1,1";
    const std::string weekly = std::string(kHeader) + "\r\n18-Dec-06,1,1,1,1,1,1\r\n25-Dec-06,1,1,1,1,1,1";
    // The three subfolders are Tech for a daily file, Funds for a weekly one, and .hidden, which
    // must be skipped.
    for (const char* sub : {"Tech", "Funds", ".hidden"})
        std::filesystem::create_directory(folder_.Path() / sub);
    folder_.Write("MSFT.csv", daily);
    folder_.Write("Tech/IBM.csv", daily);
    folder_.Write("Funds/WEEK.csv", weekly);
    folder_.Write(".hidden/HIDE.csv", daily);
    // No --period is given, because each file's own records decide it.
    const CliRun run = Run(Download("--from 2007-01-01 --to 2007-01-05 --all --recursive"));
    EXPECT_EQ(run.status, 0) << run.out;
    // Rows name files below the top folder by their relative path, such as Tech/IBM.
    EXPECT_NE(run.out.find("\tMSFT\tSuccess\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\tTech/IBM\tSuccess\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\tFunds/WEEK\tSuccess\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("HIDE"), std::string::npos) << run.out;
    EXPECT_EQ(folder_.Read(".hidden/HIDE.csv"), daily);
    // The weekly file got a week dated by its Monday, not a day.
    EXPECT_NE(folder_.Read("Funds/WEEK.csv").find("\r\n1-Jan-07,"), std::string::npos)
        << folder_.Read("Funds/WEEK.csv");
    EXPECT_EQ(folder_.Read("Funds/WEEK.csv").find("3-Jan-07"), std::string::npos);
    EXPECT_NE(folder_.Read("Tech/IBM.csv").find("\r\n3-Jan-07,97.18"), std::string::npos);
    // One report of the whole run, as report prints it.
    EXPECT_EQ(Run("report").out, run.out);
}

// A symbol is one value from the command line down: one with a blank or a control character is
// refused by name, makes no file, and stays one row of the report however it is printed.
TEST_F(CliDownloadTest, SymbolWithABlankOrALineBreakIsRefusedByName) {
    // AB and CD have histories, so a symbol split at the blank or the line break would have
    // succeeded; their absence below proves no split happened.
    server_.SetHistory("AB", {"2007-01-03,1,1,1,1,1,1"});
    server_.SetHistory("CD", {"2007-01-03,1,1,1,1,1,1"});
    server_.SetHistory("IBM", {"2007-01-03,97.18,98.79,96.88,97.27,9196800,97.27"});
    // The second symbol holds a real line break inside the shell's single quotes.
    const CliRun run =
        Run(Download("--from 2007-01-03 --to 2007-01-05 --period weekly 'AB CD' 'AB\nCD' IBM"), true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("tessaly-cli: AB CD: not a valid symbol: it holds a blank\n"), std::string::npos)
        << run.out;
    // The line break is printed as the two characters backslash and n, so each message and report
    // row stays one line.
    EXPECT_NE(run.out.find("tessaly-cli: AB\\nCD: not a valid symbol: it holds a line break\n"),
              std::string::npos)
        << run.out;
    const std::string rows = "1\tIBM\tSuccess\n0\tAB\\nCD\tInvalid symbol\n0\tAB CD\tInvalid symbol\n";
    EXPECT_NE(run.out.find(rows), std::string::npos) << run.out;
    EXPECT_EQ(Run("report").out, rows);
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        EXPECT_EQ(entry.path().filename(), "IBM.csv");
    // Neither refused symbol, nor any part of it, reached the server.
    for (const std::string& request : server_.Requests())
        EXPECT_EQ(request.find("s=AB"), std::string::npos) << request;
}

// --all names an entry that is no regular file (a FIFO would hold the run forever) and goes on.
TEST_F(CliDownloadTest, AllSkipsAndNamesAFifo) {
    server_.SetHistory("IBM", {"2007-01-03,97.18,98.79,96.88,97.27,9196800,97.27"});
    // IBM.csv holds a header but no records, so --all takes it for a weekly run.
    folder_.Write("IBM.csv", std::string(kHeader) + "\r\n");
    const std::filesystem::path fifo = folder_ / "Z.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open here, so that a reader that waits for a writer finds one instead of hanging the test.
    const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const CliRun run = Run(Download("--from 2007-01-03 --to 2007-01-05 --period weekly --all"), true);
    // `list` also names the FIFO and skips it. Both runs must finish before the descriptor is
    // closed.
    const CliRun list = Run("list --folder '" + folder_.Path().string() + "'", true);
    ::close(held);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "tessaly-cli: Z.csv: not a regular file\n1\tIBM\tSuccess\n");
    // The FIFO is still there, neither removed nor replaced.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(list.status, 0);
    EXPECT_TRUE(list.out.starts_with("tessaly-cli: Z.csv: not a regular file\nIBM\t")) << list.out;
    EXPECT_EQ(list.out.find("\nZ\t"), std::string::npos) << list.out;
}

// Two runs on two folders at once: the printed report is each run's own, and the report files are
// the last run's, whole.
TEST_F(CliDownloadTest, TwoRunsAtOnceKeepTheirOwnReports) {
    TempFolder other;
    server_.SetHistory("A", {"2007-01-03,1,1,1,1,1,1"});
    server_.SetHistory("B", {"2007-01-03,2,2,2,2,2,2"});
    const std::string environment = "XDG_DATA_HOME='" + home_.Path().string() + "/data' XDG_CONFIG_HOME='" +
                                    home_.Path().string() + "/config'";
    const std::string base = server_.BaseUrl();
    const auto command = [&](const TempFolder& folder, const char* symbol, const char* out) {
        return environment + " " + TESSALY_CLI + " download --folder '" + folder.Path().string() +
               "' --historical-host " + base + " --from 2007-01-03 --to 2007-01-05 --period weekly " +
               symbol + " >'" + (home_ / out).string() + "' 2>/dev/null";
    };
    // Both runs share the XDG homes but write to different folders, and they run at the same time.
    // Each prints to its own output file.
    RunCommand("mkdir -p '" + (home_ / "data").string() + "'; (" + command(folder_, "A", "a.txt") + ") & (" +
               command(other, "B", "b.txt") + ") & wait");
    EXPECT_EQ(ReadFile(home_ / "a.txt"), "1\tA\tSuccess\n");
    EXPECT_EQ(ReadFile(home_ / "b.txt"), "1\tB\tSuccess\n");
    const std::string report = ReadFile(home_.Path() / "data/Norvane/Tessaly/report.txt");
    const std::string details = ReadFile(home_.Path() / "data/Norvane/Tessaly/report-details.tsv");
    // The report files belong to whichever run wrote them last. report.substr(0, 1) is that run's
    // symbol, so the details must come from the same run, with no lines from the other.
    EXPECT_TRUE(report == "A,1\r\n" || report == "B,1\r\n") << report;
    EXPECT_EQ(details, report.substr(0, 1) + "\t1\tupdated\tcsv\n");
}

TEST_F(CliDownloadTest, BadUsageExitsWith64) {
    // The bad cases are: no symbols, --all with symbols, an unknown period, an impossible date, a
    // two-digit year and an unknown option. Also refused are a start after the end, unknown
    // --source and --fallback values, --recursive without --all, and a --period beside
    // --recursive, where each file decides its own.
    for (const char* rest :
         {"", "--all MSFT", "--period hourly MSFT", "--from 2007-02-30 MSFT", "--to 07-01-05 MSFT",
          "--colour MSFT", "--from 2007-01-06 --to 2007-01-05 MSFT", "--source yahoo MSFT",
          "--fallback chart2 MSFT", "--recursive MSFT", "--all --recursive --period weekly"}) {
        const CliRun run = Run(Download(rest), true);
        EXPECT_EQ(run.status, 64) << rest;
        EXPECT_NE(run.out.find("Usage: tessaly-cli"), std::string::npos) << rest;
    }
    EXPECT_EQ(Run("report extra").status, 64);
    // No bad usage may reach the server.
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(CliDownloadTest, ConfigGetsAndSetsTheEndpoints) {
    // Read before any set: the defaults, including an empty MakerHost and a 500 ms request
    // interval.
    EXPECT_EQ(Run("config get Endpoints/HistoricalHost").out,
              "yahoo-chart+https://query1.finance.yahoo.com/\n");
    EXPECT_EQ(Run("config get Endpoints/MakerHost").out, "\n");
    EXPECT_EQ(Run("config get Endpoints/MinRequestIntervalMs").out, "500\n");
    // The gets alone have written the default endpoints to the settings file.
    const std::string settings = ReadFile(home_.Path() / "config/Norvane/Tessaly.conf");
    EXPECT_NE(settings.find("CurrencyHost=yahoo-chart+https://query1.finance.yahoo.com/"), std::string::npos);

    // The chart source on the fake server, set as a user would, and a download through it.
    const std::string base = "yahoo-chart+" + server_.BaseUrl();
    for (const char* name : {"HistoricalHost", "QuoteHost", "CurrencyHost"})
        EXPECT_EQ(Run("config set Endpoints/" + std::string(name) + " " + base).status, 0);
    // An interval of 0 keeps the download from waiting between requests.
    EXPECT_EQ(Run("config set Endpoints/MinRequestIntervalMs 0").status, 0);
    EXPECT_EQ(Run("config get Endpoints/QuoteHost").out, base + "\n");
    EXPECT_EQ(Run("config get Endpoints/MinRequestIntervalMs").out, "0\n");
    server_.SetChart("GOOG", ReadFile(std::filesystem::path(TESSALY_CHART_FIXTURES) / "GOOG.json"));
    // No host options are given, so the download uses the stored endpoints. The fixture's two days
    // give the count 2 in the report.
    const CliRun run =
        Run("download --folder '" + folder_.Path().string() + "' --from 2024-01-04 --to 2024-01-05 GOOG");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "2\tGOOG\tSuccess\n");
    EXPECT_EQ(folder_.Read("GOOG.csv"), std::string(kHeader) +
                                            "\r\n4-Jan-24,139.4,139.72,136.8,137.39,25024800,137.39"
                                            "\r\n5-Jan-24,137.38,138.13,135.72,136.99,23034400,136.99");
    EXPECT_EQ(server_.LastUserAgent().substr(0, 11), "Mozilla/5.0");

    // Refused: missing arguments, an unknown verb, a group other than Endpoints, an unknown key, a
    // missing value, a non-number, a negative interval and a trailing extra word. QuoteHost is
    // unchanged afterwards.
    for (const char* bad :
         {"config", "config get", "config frob Endpoints/QuoteHost", "config get Settings/QuoteHost",
          "config get Endpoints/Nothing", "config set Endpoints/QuoteHost",
          "config set Endpoints/MinRequestIntervalMs abc", "config set Endpoints/MinRequestIntervalMs -1",
          "config get Endpoints/QuoteHost extra"})
        EXPECT_EQ(Run(bad).status, 64) << bad;
    EXPECT_EQ(Run("config get Endpoints/QuoteHost").out, base + "\n");
}

TEST_F(CliDownloadTest, ConfigGetsAndSetsTheSources) {
    // One config key, an optional value to set first, and the value `get` must then print.
    struct Step {
        const char* key;
        const char* set; // nullptr: only read
        const char* got;
    };
    for (const Step& step :
         {Step{"Sources/Source", nullptr, "chart"}, Step{"Sources/FallbackSource", nullptr, "none"},
          Step{"Sources/RequestTimeLimitSeconds", nullptr, "60"},
          Step{"Sources/MaxAnswerMegabytes", nullptr, "64"},
          Step{"Endpoints/TiingoHost", nullptr, "https://api.tiingo.com/"},
          Step{"Sources/Source", "tiingo", "tiingo"}, Step{"Sources/FallbackSource", "csv", "csv"},
          Step{"Sources/FallbackSource", "none", "none"}, Step{"Sources/RequestTimeLimitSeconds", "15", "15"},
          Step{"Sources/MaxAnswerMegabytes", "2", "2"},
          Step{"Endpoints/TiingoHost", "http://127.0.0.1:9/", "http://127.0.0.1:9/"}}) {
        // Sets only when the step has a value, then always reads back.
        if (step.set) {
            EXPECT_EQ(Run(std::string("config set ") + step.key + " " + step.set).status, 0) << step.key;
        }
        const CliRun run = Run(std::string("config get ") + step.key);
        EXPECT_EQ(run.status, 0) << step.key;
        EXPECT_EQ(run.out, std::string(step.got) + "\n") << step.key << " " << (step.set ? step.set : "");
    }
    const std::filesystem::path file = home_.Path() / "config/Norvane/Tessaly.conf";
    // "none" as the fallback is stored as an empty value.
    EXPECT_NE(ReadFile(file).find("FallbackSource=\n"), std::string::npos) << ReadFile(file);
    // With no token stored, the settings file does not have owner-only read and write permissions.
    // The next test shows the change once a token is set.
    EXPECT_NE(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // "none" is refused as the main source although it is valid as a fallback. Also refused are a
    // zero time limit, a fractional megabyte count, an unknown key and a bare group. The source
    // set earlier stays.
    for (const char* bad :
         {"config set Sources/Source yahoo", "config set Sources/Source none",
          "config set Sources/FallbackSource x", "config set Sources/RequestTimeLimitSeconds 0",
          "config set Sources/MaxAnswerMegabytes 1.5", "config get Sources/Nothing", "config get Sources"})
        EXPECT_EQ(Run(bad).status, 64) << bad;
    EXPECT_EQ(Run("config get Sources/Source").out, "tiingo\n");
}

TEST_F(CliDownloadTest, ConfigKeepsTheTokenInAFileOnlyItsOwnerReads) {
    // Storing the token narrows the settings file to owner read and write.
    EXPECT_EQ(Run("config set Sources/TiingoToken 0123abcd").status, 0);
    const std::filesystem::path file = home_.Path() / "config/Norvane/Tessaly.conf";
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Run("config get Sources/TiingoToken").out, "0123abcd\n");
    // Only an explicit get of the token prints it; other gets and the help never do.
    for (const char* other : {"config get Sources/Source", "config get Endpoints/TiingoHost",
                              "config get Sources", "config get Sources/FallbackSource", "config --help"})
        EXPECT_EQ(Run(other, true).out.find("0123abcd"), std::string::npos) << other;
}

} // namespace
} // namespace tessaly::test
