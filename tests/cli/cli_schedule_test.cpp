// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "core/schedule/scheduleunits.h"
#include "support/casename.h"
#include "support/fakequoteserver.h"
#include "support/fakesystemctl.h"
#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Calls = std::vector<std::string>;

// tessaly-cli schedule with a settings folder of its own and a fake systemctl, so that neither the
// user's units nor the user's manager are touched.
class CliScheduleTest : public ::testing::Test {
protected:
    // Runs the program with standard error merged into out, from home_ as the current directory so
    // relative --folder values such as '.' or 'My Library' resolve inside it, with the settings
    // under home_/config and TESSALY_SYSTEMCTL set to the fake program, whose calls the tests then
    // read back.
    CommandRun Run(const std::string& arguments, const FakeSystemctl& systemctl) const {
        return RunCli(TESSALY_CLI, arguments, true,
                      "cd '" + home_.Path().string() + "' && XDG_CONFIG_HOME='" + home_.Path().string() +
                          "/config' TESSALY_SYSTEMCTL='" + systemctl.Program().string() + "'");
    }

    // The CLI writes its units under XDG_CONFIG_HOME/systemd/user, which Run sets to home_/config,
    // so they land here and nowhere else.
    std::filesystem::path Units() const { return home_ / "config/systemd/user"; }
    // Resolved with canonical because the written ExecStart= line and the program line of schedule
    // show carry the resolved path of the program, not the path as given.
    std::string Cli() const { return std::filesystem::canonical(TESSALY_CLI).string(); }

    // A new folder for each test, serving as current directory, settings root and parent of the
    // library folders.
    TempFolder home_;
};

TEST_F(CliScheduleTest, SetShowAndOffRoundTrip) {
    // A folder name with a space checks quoting in ExecStart=.
    std::filesystem::create_directories(home_ / "My Library");
    // Given below as etf/ with a trailing slash; it comes out as .../etf without one.
    std::filesystem::create_directories(home_ / "etf");
    const FakeSystemctl systemctl(true);
    // Both spellings of the option are accepted: --folder X and --folder=X.
    const CommandRun set = Run("schedule set 22:30 --folder 'My Library' --folder=etf/", systemctl);
    EXPECT_EQ(set.status, 0) << set.out;
    const std::string timer = (Units() / "tessaly-update.timer").string();
    EXPECT_EQ(set.out,
              "The library is updated every weekday at 22:30 by " + timer + ". The timer is enabled.\n");
    // Searched with a leading newline so each key matches the start of a line.
    EXPECT_NE(ReadFile(timer).find("\nOnCalendar=Mon..Fri 22:30\nPersistent=true\n"), std::string::npos);
    const std::string service = ReadFile(Units() / "tessaly-update.service");
    // The folder with a space is double-quoted in ExecStart= and the plain one is not; one
    // download command covers every folder, with --all --recursive appended.
    EXPECT_NE(service.find("\nExecStart=" + Cli() + " download --folder \"" + home_.Path().string() +
                           "/My Library\" --folder " + home_.Path().string() + "/etf --all --recursive\n"),
              std::string::npos)
        << service;
    // With a user manager present, the CLI probes with show-environment, then reloads and enables
    // the timer, in that order.
    EXPECT_EQ(systemctl.Calls(), (Calls{"--user show-environment", "--user daemon-reload",
                                        "--user enable --now tessaly-update.timer"}));

    const CommandRun show = Run("schedule show", systemctl);
    EXPECT_EQ(show.status, 0);
    // show writes one tab-separated key and value per line, with one folder line per folder in the
    // order they were given.
    EXPECT_EQ(show.out, "state\ton\ntime\t22:30\ndays\tMon..Fri\nfolder\t" + home_.Path().string() +
                            "/My Library\nfolder\t" + home_.Path().string() + "/etf\nprogram\t" + Cli() +
                            "\n");

    const CommandRun off = Run("schedule off", systemctl);
    EXPECT_EQ(off.status, 0) << off.out;
    EXPECT_EQ(off.out,
              "The scheduled update is off: tessaly-update.timer and tessaly-update.service are removed.\n");
    EXPECT_FALSE(std::filesystem::exists(timer));
    EXPECT_FALSE(std::filesystem::exists(Units() / "tessaly-update.service"));
    EXPECT_EQ(Run("schedule show", systemctl).out, "state\toff\n");
    // off reloads after deleting, so the manager drops the removed units.
    EXPECT_EQ(systemctl.Calls().back(), "--user daemon-reload");
}

TEST_F(CliScheduleTest, WithoutAUserManagerSetSaysHowToEnableTheTimer) {
    // Without a user manager, set still writes the units and exits 0, but prints the commands to
    // run by hand instead of running them.
    const FakeSystemctl systemctl(false);
    // A one-digit hour is accepted and written back with two digits, 6:45 giving 06:45.
    const CommandRun set = Run("schedule set 6:45 --folder .", systemctl);
    EXPECT_EQ(set.status, 0);
    EXPECT_NE(set.out.find("every weekday at 06:45"), std::string::npos) << set.out;
    EXPECT_NE(
        set.out.find("systemctl --user daemon-reload && systemctl --user enable --now tessaly-update.timer"),
        std::string::npos)
        << set.out;
    // Only the probe is called; nothing is reloaded or enabled.
    EXPECT_EQ(systemctl.Calls(), Calls{"--user show-environment"});
    // The first 20 characters are exactly the state line (9) and the time line (11).
    EXPECT_EQ(Run("schedule show", systemctl).out.substr(0, 20), "state\ton\ntime\t06:45\n");
}

TEST_F(CliScheduleTest, RefusedEnableExitsWithOne) {
    // The message expected below shows the enable call failing with exit status 1, which the CLI
    // passes on as its own exit status 1.
    const FakeSystemctl systemctl(true, "enable");
    const CommandRun set = Run("schedule set 22:30 --folder .", systemctl);
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.out.find("systemctl --user enable --now tessaly-update.timer failed (exit status 1)"),
              std::string::npos)
        << set.out;
}

TEST_F(CliScheduleTest, MissingFolderWritesNothingAndExitsWithTwo) {
    const FakeSystemctl systemctl(true);
    // The first folder exists and the second does not: folders are checked before anything is
    // written, so not even the units folder is created and systemctl is never called.
    const CommandRun set = Run("schedule set 22:30 --folder . --folder Nowhere", systemctl);
    EXPECT_EQ(set.status, 2);
    EXPECT_EQ(set.out, "tessaly-cli: Nowhere is not a folder\n");
    EXPECT_FALSE(std::filesystem::exists(Units()));
    EXPECT_TRUE(systemctl.Calls().empty());
}

TEST_F(CliScheduleTest, UnitsChangedByHandShowAsForeign) {
    const FakeSystemctl systemctl(false);
    ASSERT_EQ(Run("schedule set 22:30 --folder .", systemctl).status, 0);
    const std::filesystem::path timer = Units() / "tessaly-update.timer";
    // Appending one line to the timer is enough for it to stop matching what the CLI writes.
    WriteFile(timer, ReadFile(timer) + "AccuracySec=1us\n");
    const CommandRun show = Run("schedule show", systemctl);
    EXPECT_EQ(show.status, 0);
    // A hand-changed unit still lets show exit 0, with state foreign and a message naming the
    // timer.
    EXPECT_EQ(show.out, "state\tforeign\ntessaly-cli: " + timer.string() +
                            " or its service was not written by Tessaly\n");
    // off removes foreign units too.
    EXPECT_EQ(Run("schedule off", systemctl).status, 0);
    EXPECT_FALSE(std::filesystem::exists(timer));
}

// What systemd makes of a run of a oneshot service: it starts the ExecStart= lines in turn, and the
// first whose exit status is neither 0 nor listed in SuccessExitStatus= fails the unit and ends it.
bool ServiceFails(const std::string& service, const std::string& environment) {
    // Exit status 0 always counts as success; each SuccessExitStatus= line adds its
    // space-separated statuses, so "SuccessExitStatus=1 2" gives {0, 1, 2}.
    std::set<int> success{0};
    std::vector<std::vector<std::string>> commands;
    std::istringstream lines(service);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("SuccessExitStatus=")) {
            std::istringstream statuses(line.substr(line.find('=') + 1));
            for (int status = 0; statuses >> status;)
                success.insert(status);
        } else if (line.starts_with("ExecStart=")) {
            // value() throws if the line cannot be split, which fails the test.
            commands.push_back(SplitExecStartArguments(line.substr(line.find('=') + 1)).value());
        }
    }
    // The commands run in file order, and the first that fails returns true without running the
    // rest.
    for (const std::vector<std::string>& words : commands) {
        // The environment assignments go first, then each word in single quotes, so words with
        // spaces stay whole.
        std::string command = environment;
        for (const std::string& word : words)
            command += " '" + word + "'";
        // Output is thrown away; only the exit status decides.
        if (!success.contains(RunCommand(command + " >/dev/null 2>&1").status))
            return true;
    }
    return false;
}

// A day a week back, as the fake server takes its records' dates.
std::string WeekAgo() {
    // Today floored to whole days in UTC, minus seven days.
    const auto day =
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) - std::chrono::days(7);
    return IsoText(std::chrono::year_month_day(day));
}

// A scheduled update whose first folder fails still brings the next one up to date, and systemd
// sees the failure (systemctl --user status tessaly-update shows the unit failed).
TEST_F(CliScheduleTest, FailedFolderFailsTheServiceAfterTheOthersRan) {
    FakeQuoteServer server;
    ASSERT_TRUE(server.Start());
    // Header only, with no records, so any record found later came from the download.
    const std::string header = "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n";
    std::filesystem::create_directories(home_ / "broken");
    std::filesystem::create_directories(home_ / "fine");
    WriteFile(home_ / "broken" / "BAD.csv", header);
    WriteFile(home_ / "fine" / "GOOD.csv", header);
    // BAD is answered with an HTML page instead of CSV, so its folder's update fails.
    server.SetTrouble(
        FakeQuoteServer::Request::Historical, "BAD",
        {FakeQuoteServer::Trouble::Kind::Body, 0, "<html><body>Down for maintenance</body></html>\n"});
    // GOOD gets one valid record dated a week back.
    server.SetHistory("GOOD", {WeekAgo() + ",5,5,5,5,50,5"});
    const FakeSystemctl systemctl(false);
    // Every endpoint points at the fake server, so the run never leaves the machine.
    for (const char* host : {"HistoricalHost", "QuoteHost", "CurrencyHost"})
        ASSERT_EQ(Run("config set Endpoints/" + std::string(host) + " " + server.BaseUrl(), systemctl).status,
                  0);
    ASSERT_EQ(Run("schedule set 22:30 --folder broken --folder fine", systemctl).status, 0);
    // The service's commands run with the same settings and data folders the CLI was given, so
    // they find the endpoints set above.
    const std::string environment = "XDG_CONFIG_HOME='" + home_.Path().string() + "/config' XDG_DATA_HOME='" +
                                    home_.Path().string() + "/data'";
    // The broken folder comes first on the command line, yet the service still ends with a failing
    // status.
    EXPECT_TRUE(ServiceFails(ReadFile(Units() / "tessaly-update.service"), environment));
    // The fine folder was updated even though the folder before it failed.
    EXPECT_NE(ReadFile(home_ / "fine" / "GOOD.csv").find(",5,5,5,5,50,5"), std::string::npos);
    // The failed download leaves BAD.csv exactly as it was.
    EXPECT_EQ(ReadFile(home_ / "broken" / "BAD.csv"), header);
}

// The service an older version wrote, which reported every failed update as successful, shows as
// the schedule it is, with a word on how to mend it.
TEST_F(CliScheduleTest, OlderServiceIsShownWithHowToMendIt) {
    const FakeSystemctl systemctl(false);
    ASSERT_EQ(Run("schedule set 22:30 --folder .", systemctl).status, 0);
    const std::filesystem::path service = Units() / "tessaly-update.service";
    std::string text = ReadFile(service);
    // 13 is the length of "Type=oneshot\n" and also of " --recursive\n"; together these two
    // replacements make the service look like the older one, which accepts 1 and 2 as success and
    // has no --recursive.
    text.replace(text.find("Type=oneshot\n"), 13, "Type=oneshot\nSuccessExitStatus=1 2\n");
    text.replace(text.find(" --recursive\n"), 13, "\n");
    WriteFile(service, text);
    const CommandRun show = Run("schedule show", systemctl);
    EXPECT_EQ(show.status, 0);
    // The older service is still read as an active schedule, not as foreign.
    EXPECT_TRUE(show.out.starts_with("state\ton\n")) << show.out;
    EXPECT_NE(show.out.find("tessaly-cli: " + service.string() +
                            " was written by an older version, which reports a failed update as successful; "
                            "schedule set writes it anew\n"),
              std::string::npos)
        << show.out;
    // set writes the service anew, without SuccessExitStatus=.
    ASSERT_EQ(Run("schedule set 22:30 --folder .", systemctl).status, 0);
    EXPECT_EQ(ReadFile(service).find("SuccessExitStatus"), std::string::npos);
}

// name becomes the test name, arguments are passed to Run, and message is the text expected right
// after "tessaly-cli: ".
struct UsageCase {
    const char* name;
    const char* arguments;
    const char* message;
};

// Makes gtest print only the case name when a case fails.
void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class CliScheduleUsageTest : public CliScheduleTest, public ::testing::WithParamInterface<UsageCase> {};

// Every bad usage exits 64, writes the message and then the usage, creates no units folder and
// never calls systemctl.
TEST_P(CliScheduleUsageTest, BadUsageExitsWith64AndWritesNothing) {
    const FakeSystemctl systemctl(true);
    const CommandRun run = Run(GetParam().arguments, systemctl);
    EXPECT_EQ(run.status, 64) << GetParam().arguments;
    EXPECT_TRUE(
        run.out.starts_with(std::string("tessaly-cli: ") + GetParam().message + "\nUsage: tessaly-cli"))
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(Units()));
    EXPECT_TRUE(systemctl.Calls().empty());
}

// Covers out-of-range and malformed times, missing and extra operands, an option without its
// value, unknown actions and options, and operands given to show and off.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliScheduleUsageTest,
    ::testing::Values(
        UsageCase{"HourTooLarge", "schedule set 24:00 --folder .",
                  "the time of day is written HH:MM, from 00:00 to 23:59, not \"24:00\""},
        UsageCase{"MinuteTooLarge", "schedule set 22:60 --folder .",
                  "the time of day is written HH:MM, from 00:00 to 23:59, not \"22:60\""},
        UsageCase{"NoColon", "schedule set 2230 --folder .",
                  "the time of day is written HH:MM, from 00:00 to 23:59, not \"2230\""},
        UsageCase{"NoTime", "schedule set --folder .", "schedule set takes one time HH:MM"},
        UsageCase{"TwoTimes", "schedule set 22:30 23:00 --folder .", "schedule set takes one time HH:MM"},
        UsageCase{"NoFolder", "schedule set 22:30", "schedule set needs --folder DIR"},
        UsageCase{"FolderWithoutValue", "schedule set 22:30 --folder", "option --folder needs a value"},
        UsageCase{"NoAction", "schedule", "schedule takes set, show or off"},
        UsageCase{"UnknownAction", "schedule on", "schedule takes set, show or off"},
        UsageCase{"ShowWithOption", "schedule show --folder .", "schedule show takes no operands or options"},
        UsageCase{"OffWithOperand", "schedule off now", "schedule off takes no operands or options"},
        UsageCase{"UnknownOption", "schedule set 22:30 --folder . --daily", "unknown option --daily"}),
    test::NameFrom<&UsageCase::name>());

TEST_F(CliScheduleTest, EachActionHasItsHelp) {
    const FakeSystemctl systemctl(true);
    // rfind(text, 0) == 0 means the output starts with text.
    EXPECT_EQ(Run("schedule set --help", systemctl)
                  .out.rfind("Usage: tessaly-cli schedule set HH:MM --folder DIR", 0),
              0U);
    EXPECT_EQ(Run("schedule off --help", systemctl).out.rfind("Usage: tessaly-cli schedule off: ", 0), 0U);
    const CommandRun all = Run("schedule --help", systemctl);
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("tessaly-update.timer"), std::string::npos) << all.out;
    // No form of --help calls systemctl.
    EXPECT_TRUE(systemctl.Calls().empty());
}

// What the command line writes is what systemd reads, where systemd-analyze is installed.
TEST_F(CliScheduleTest, SystemdAnalyzeVerifyAcceptsTheWrittenUnits) {
    // Skips rather than fails where systemd-analyze is not installed.
    if (RunCommand("command -v systemd-analyze >/dev/null").status != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    // Space, percent sign, dollar sign and double quotes all need escaping in a unit file;
    // systemd-analyze rejects the unit if any of them is written wrongly.
    std::filesystem::create_directories(home_ / "a 100% $HOME \"b\"");
    const FakeSystemctl systemctl(false);
    ASSERT_EQ(Run("schedule set 22:30 --folder 'a 100% $HOME \"b\"'", systemctl).status, 0);
    std::filesystem::create_directories(home_ / "runtime");
    // systemd-analyze --user is given a runtime folder of its own below, readable only by its
    // owner.
    std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    const CommandRun verify =
        RunCommand("XDG_RUNTIME_DIR='" + (home_ / "runtime").string() + "' systemd-analyze --user verify '" +
                   (Units() / "tessaly-update.timer").string() + "' '" +
                   (Units() / "tessaly-update.service").string() + "' 2>&1");
    EXPECT_EQ(verify.status, 0) << verify.out;
    // Empty output means not even a warning was printed.
    EXPECT_EQ(verify.out, "");
}

} // namespace
} // namespace tessaly::test
