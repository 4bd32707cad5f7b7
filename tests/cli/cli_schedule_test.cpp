// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/casename.h"
#include "support/fakesystemctl.h"
#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessaly::test {
namespace {

using Calls = std::vector<std::string>;

// tessaly-cli schedule with a settings folder of its own and a fake systemctl, so that neither the
// user's units nor the user's manager are touched.
class CliScheduleTest : public ::testing::Test {
protected:
    CommandRun Run(const std::string& arguments, const FakeSystemctl& systemctl) const {
        return RunCli(TESSALY_CLI, arguments, true,
                      "cd '" + home_.Path().string() + "' && XDG_CONFIG_HOME='" + home_.Path().string() +
                          "/config' TESSALY_SYSTEMCTL='" + systemctl.Program().string() + "'");
    }

    std::filesystem::path Units() const { return home_ / "config/systemd/user"; }
    std::string Cli() const { return std::filesystem::canonical(TESSALY_CLI).string(); }

    TempFolder home_;
};

TEST_F(CliScheduleTest, SetShowAndOffRoundTrip) {
    std::filesystem::create_directories(home_ / "My Library");
    std::filesystem::create_directories(home_ / "etf");
    const FakeSystemctl systemctl(true);
    const CommandRun set = Run("schedule set 22:30 --folder 'My Library' --folder=etf/", systemctl);
    EXPECT_EQ(set.status, 0) << set.out;
    const std::string timer = (Units() / "tessaly-update.timer").string();
    EXPECT_EQ(set.out,
              "The library is updated every weekday at 22:30 by " + timer + ". The timer is enabled.\n");
    EXPECT_NE(ReadFile(timer).find("\nOnCalendar=Mon..Fri 22:30\nPersistent=true\n"), std::string::npos);
    const std::string service = ReadFile(Units() / "tessaly-update.service");
    EXPECT_NE(service.find("\nExecStart=" + Cli() + " download --folder \"" + home_.Path().string() +
                           "/My Library\" --all\nExecStart=" + Cli() + " download --folder " +
                           home_.Path().string() + "/etf --all\n"),
              std::string::npos)
        << service;
    EXPECT_EQ(systemctl.Calls(), (Calls{"--user show-environment", "--user daemon-reload",
                                        "--user enable --now tessaly-update.timer"}));

    const CommandRun show = Run("schedule show", systemctl);
    EXPECT_EQ(show.status, 0);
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
    EXPECT_EQ(systemctl.Calls().back(), "--user daemon-reload");
}

TEST_F(CliScheduleTest, WithoutAUserManagerSetSaysHowToEnableTheTimer) {
    const FakeSystemctl systemctl(false);
    const CommandRun set = Run("schedule set 6:45 --folder .", systemctl);
    EXPECT_EQ(set.status, 0);
    EXPECT_NE(set.out.find("every weekday at 06:45"), std::string::npos) << set.out;
    EXPECT_NE(
        set.out.find("systemctl --user daemon-reload && systemctl --user enable --now tessaly-update.timer"),
        std::string::npos)
        << set.out;
    EXPECT_EQ(systemctl.Calls(), Calls{"--user show-environment"});
    EXPECT_EQ(Run("schedule show", systemctl).out.substr(0, 20), "state\ton\ntime\t06:45\n");
}

TEST_F(CliScheduleTest, RefusedEnableExitsWithOne) {
    const FakeSystemctl systemctl(true, "enable");
    const CommandRun set = Run("schedule set 22:30 --folder .", systemctl);
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.out.find("systemctl --user enable --now tessaly-update.timer failed (exit status 1)"),
              std::string::npos)
        << set.out;
}

TEST_F(CliScheduleTest, MissingFolderWritesNothingAndExitsWithTwo) {
    const FakeSystemctl systemctl(true);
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
    WriteFile(timer, ReadFile(timer) + "AccuracySec=1us\n");
    const CommandRun show = Run("schedule show", systemctl);
    EXPECT_EQ(show.status, 0);
    EXPECT_EQ(show.out, "state\tforeign\ntessaly-cli: " + timer.string() +
                            " or its service was not written by Tessaly\n");
    EXPECT_EQ(Run("schedule off", systemctl).status, 0);
    EXPECT_FALSE(std::filesystem::exists(timer));
}

struct UsageCase {
    const char* name;
    const char* arguments;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class CliScheduleUsageTest : public CliScheduleTest, public ::testing::WithParamInterface<UsageCase> {};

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
    EXPECT_EQ(Run("schedule set --help", systemctl)
                  .out.rfind("Usage: tessaly-cli schedule set HH:MM --folder DIR", 0),
              0U);
    EXPECT_EQ(Run("schedule off --help", systemctl).out.rfind("Usage: tessaly-cli schedule off: ", 0), 0U);
    const CommandRun all = Run("schedule --help", systemctl);
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("tessaly-update.timer"), std::string::npos) << all.out;
    EXPECT_TRUE(systemctl.Calls().empty());
}

// What the command line writes is what systemd reads, where systemd-analyze is installed.
TEST_F(CliScheduleTest, SystemdAnalyzeVerifyAcceptsTheWrittenUnits) {
    if (RunCommand("command -v systemd-analyze >/dev/null").status != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    std::filesystem::create_directories(home_ / "a 100% $HOME \"b\"");
    const FakeSystemctl systemctl(false);
    ASSERT_EQ(Run("schedule set 22:30 --folder 'a 100% $HOME \"b\"'", systemctl).status, 0);
    std::filesystem::create_directories(home_ / "runtime");
    std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    const CommandRun verify =
        RunCommand("XDG_RUNTIME_DIR='" + (home_ / "runtime").string() + "' systemd-analyze --user verify '" +
                   (Units() / "tessaly-update.timer").string() + "' '" +
                   (Units() / "tessaly-update.service").string() + "' 2>&1");
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_EQ(verify.out, "");
}

} // namespace
} // namespace tessaly::test
