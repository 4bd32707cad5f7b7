// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/schedulefiles.h"
#include "core/schedule/schedulesetup.h"

#include "support/fakesystemctl.h"
#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace tessaly {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// A unit folder and two library folders in a temporary folder of their own.
class ScheduleSetupTest : public ::testing::Test {
protected:
    // Creates both library folders on disk, so each schedule the tests build names folders that
    // exist.
    ScheduleSetupTest() {
        std::filesystem::create_directories(first_);
        std::filesystem::create_directories(second_);
    }

    // 22:30 on weekdays over both library folders, used by every installation in these tests.
    Schedule TwoFolders() const { return {22h + 30min, {first_, second_}}; }
    std::filesystem::path Timer() const { return units_ / "tessaly-update.timer"; }
    std::filesystem::path Service() const { return units_ / "tessaly-update.service"; }

    test::TempFolder root_;
    // The unit folder sits inside the temporary root, so nothing is written to the real user's
    // systemd configuration.
    std::filesystem::path units_ = root_ / "config/systemd/user";
    std::filesystem::path first_ = root_ / "My Library";
    // This folder name holds "%" and "$HOME", so the written service must escape them to read the
    // schedule back unchanged.
    std::filesystem::path second_ = root_ / "100% $HOME";
    // Only written into the service text and read back; it is never run.
    std::filesystem::path cli_ = "/usr/bin/tessaly-cli";
};

TEST_F(ScheduleSetupTest, SetReloadsTheManagerAndEnablesTheTimerAndOffUndoesIt) {
    // A fake systemctl that reports a running user manager and records each call's arguments.
    const test::FakeSystemctl systemctl(true);
    const UserManager manager(systemctl.Program().string());
    const ScheduleOutcome set = InstallSchedule(TwoFolders(), cli_, units_, manager);
    EXPECT_TRUE(set.done && set.managed && !set.managerFailed) << set.message;
    EXPECT_EQ(set.message, "The library is updated every weekday at 22:30 by " + Timer().string() +
                               ". The timer is enabled.");
    // Installing first probes for a manager with show-environment, then reloads, then enables and
    // starts the timer, in that order.
    EXPECT_EQ(systemctl.Calls(), (Calls{"--user show-environment", "--user daemon-reload",
                                        "--user enable --now tessaly-update.timer"}));
    const InstalledSchedule installed = ReadInstalledSchedule(units_);
    EXPECT_EQ(installed.state, ScheduleState::On);
    EXPECT_EQ(installed.units.schedule, TwoFolders());
    EXPECT_EQ(installed.units.cli, cli_);

    const ScheduleOutcome off = UninstallSchedule(units_, manager);
    EXPECT_TRUE(off.done && off.managed && !off.managerFailed) << off.message;
    EXPECT_EQ(off.message,
              "The scheduled update is off: tessaly-update.timer and tessaly-update.service are removed.");
    // The three install calls come first, then uninstall's probe (index 3), then disable and a
    // reload, which makes six.
    EXPECT_EQ(systemctl.Calls().size(), 6U);
    EXPECT_EQ(systemctl.Calls()[4], "--user disable --now tessaly-update.timer");
    EXPECT_EQ(systemctl.Calls()[5], "--user daemon-reload");
    EXPECT_FALSE(std::filesystem::exists(Timer()));
    EXPECT_FALSE(std::filesystem::exists(Service()));
    EXPECT_EQ(ReadInstalledSchedule(units_).state, ScheduleState::Off);
}

// Without a user manager the units are still written, and the message tells how to enable them.
TEST_F(ScheduleSetupTest, WithoutAManagerSetSaysHowToEnableTheTimer) {
    // With false the fake reports no manager, so after the probe nothing else is called. The units
    // are still written, and they read back as On.
    const test::FakeSystemctl systemctl(false);
    const ScheduleOutcome set =
        InstallSchedule(TwoFolders(), cli_, units_, UserManager(systemctl.Program().string()));
    EXPECT_TRUE(set.done && !set.managed && !set.managerFailed);
    EXPECT_NE(set.message.find("No systemd user manager runs now; once one does, enable the timer with:\n"
                               "  systemctl --user daemon-reload && systemctl --user enable --now "
                               "tessaly-update.timer"),
              std::string::npos)
        << set.message;
    EXPECT_EQ(systemctl.Calls(), Calls{"--user show-environment"});
    EXPECT_EQ(ReadInstalledSchedule(units_).state, ScheduleState::On);
}

TEST_F(ScheduleSetupTest, RefusedEnableIsToldButTheUnitsStay) {
    // The second argument names a subcommand the fake makes fail. The failed enable sets
    // managerFailed, the message gives the command and its exit status 1, and the written units
    // stay.
    const test::FakeSystemctl systemctl(true, "enable");
    const ScheduleOutcome set =
        InstallSchedule(TwoFolders(), cli_, units_, UserManager(systemctl.Program().string()));
    EXPECT_TRUE(set.done && !set.managed && set.managerFailed);
    EXPECT_NE(set.message.find("systemctl --user enable --now tessaly-update.timer failed (exit status 1)"),
              std::string::npos)
        << set.message;
    EXPECT_EQ(ReadInstalledSchedule(units_).state, ScheduleState::On);
}

// Points at a systemctl path that does not exist; that is treated like a manager that is not
// running, not as a manager failure.
TEST_F(ScheduleSetupTest, MissingSystemctlCountsAsNoManager) {
    const ScheduleOutcome set =
        InstallSchedule(TwoFolders(), cli_, units_, UserManager((root_ / "none").string()));
    EXPECT_TRUE(set.done && !set.managed && !set.managerFailed) << set.message;
}

// An enable the manager could not undo leaves a link in timers.target.wants; off removes it too.
TEST_F(ScheduleSetupTest, OffWithoutAManagerRemovesTheUnitsAndTheTimersLink) {
    // Without a manager the timer's enable link is not removed by systemctl, so the test makes one
    // by hand to see off delete it directly.
    const test::FakeSystemctl systemctl(false);
    const UserManager manager(systemctl.Program().string());
    ASSERT_TRUE(InstallSchedule(TwoFolders(), cli_, units_, manager).done);
    const std::filesystem::path wants = units_ / "timers.target.wants";
    std::filesystem::create_directories(wants);
    std::filesystem::create_symlink(Timer(), wants / "tessaly-update.timer");
    const ScheduleOutcome off = UninstallSchedule(units_, manager);
    EXPECT_TRUE(off.done && !off.managed && !off.managerFailed) << off.message;
    EXPECT_FALSE(std::filesystem::exists(wants / "tessaly-update.timer"));
    // exists follows a link and is false for a dangling one too, so is_symlink checks that the
    // link itself is gone.
    EXPECT_FALSE(std::filesystem::is_symlink(wants / "tessaly-update.timer"));
    EXPECT_FALSE(std::filesystem::exists(Timer()));
    // Install and uninstall each probe once, and since no manager answers, neither goes on to
    // other calls.
    EXPECT_EQ(systemctl.Calls(), (Calls{"--user show-environment", "--user show-environment"}));
}

// With no units written, off reports nothing set and calls no systemctl at all, not even the
// probe.
TEST_F(ScheduleSetupTest, OffWithNothingSetTouchesNothing) {
    const test::FakeSystemctl systemctl(true);
    const ScheduleOutcome off = UninstallSchedule(units_, UserManager(systemctl.Program().string()));
    EXPECT_TRUE(off.done);
    EXPECT_EQ(off.message, "No scheduled update is set.");
    EXPECT_TRUE(systemctl.Calls().empty());
}

// A line appended to the timer makes the pair Foreign. So does a service left alone after the
// timer is removed. Off still removes what is left, and the state then reads Off.
TEST_F(ScheduleSetupTest, UnitsChangedByHandOrAloneAreForeignAndOffRemovesThem) {
    const test::FakeSystemctl systemctl(false);
    const UserManager manager(systemctl.Program().string());
    ASSERT_TRUE(InstallSchedule(TwoFolders(), cli_, units_, manager).done);
    test::WriteFile(Timer(), test::ReadFile(Timer()) + "RandomizedDelaySec=10m\n");
    EXPECT_EQ(ReadInstalledSchedule(units_).state, ScheduleState::Foreign);
    std::filesystem::remove(Timer());
    EXPECT_EQ(ReadInstalledSchedule(units_).state, ScheduleState::Foreign);
    EXPECT_TRUE(UninstallSchedule(units_, manager).done);
    EXPECT_EQ(ReadInstalledSchedule(units_).state, ScheduleState::Off);
}

TEST_F(ScheduleSetupTest, UnwritableUnitFolderWritesNothing) {
    // A regular file where the "config" folder must go makes the unit folder impossible to create.
    // Install fails before any systemctl call.
    test::WriteFile(root_ / "config", "a file where the folder should be");
    const test::FakeSystemctl systemctl(true);
    const ScheduleOutcome set =
        InstallSchedule(TwoFolders(), cli_, units_, UserManager(systemctl.Program().string()));
    EXPECT_FALSE(set.done);
    EXPECT_NE(set.message.find("cannot create " + units_.string()), std::string::npos) << set.message;
    EXPECT_TRUE(systemctl.Calls().empty());
}

TEST_F(ScheduleSetupTest, ProgramSystemdWouldRefuseWritesNothing) {
    const test::FakeSystemctl systemctl(true);
    // An apostrophe in the program path is refused before anything is written, so not even the
    // unit folder is created.
    const ScheduleOutcome set = InstallSchedule(TwoFolders(), "/home/o'brien/bin/tessaly-cli", units_,
                                                UserManager(systemctl.Program().string()));
    EXPECT_FALSE(set.done);
    EXPECT_EQ(set.message,
              "systemd cannot run a program whose path holds a quote, an apostrophe, a backslash or a "
              "control character: /home/o'brien/bin/tessaly-cli");
    EXPECT_FALSE(std::filesystem::exists(units_));
}

TEST_F(ScheduleSetupTest, FoldersAreMadeAbsoluteAndMustExist) {
    // Changes the working folder so the relative "My Library" resolves inside root_; the last line
    // goes back to "/".
    ASSERT_EQ(chdir(root_.Path().c_str()), 0);
    // A relative path, a path with a trailing separator and a path with ".." all come out as the
    // same absolute, normalized folders. The duplicate of first_ is kept, not removed.
    std::vector<std::filesystem::path> folders{"My Library", second_ / "", root_ / "x/../My Library"};
    std::string error;
    ASSERT_TRUE(PrepareScheduleFolders(folders, error)) << error;
    EXPECT_EQ(folders, (std::vector<std::filesystem::path>{first_, second_, first_}));

    std::vector<std::filesystem::path> missing{first_, "Nowhere"};
    EXPECT_FALSE(PrepareScheduleFolders(missing, error));
    // The error names the folder as it was given ("Nowhere"), not its absolute form.
    EXPECT_EQ(error, "Nowhere is not a folder");
    test::WriteFile(root_ / "notes.txt", "x");
    std::vector<std::filesystem::path> file{root_ / "notes.txt"};
    EXPECT_FALSE(PrepareScheduleFolders(file, error));
    EXPECT_EQ(error, (root_ / "notes.txt").string() + " is not a folder");
    std::vector<std::filesystem::path> none;
    EXPECT_FALSE(PrepareScheduleFolders(none, error));
    // An empty list is refused, since a schedule needs at least one folder.
    EXPECT_EQ(error, "a scheduled update needs at least one library folder");
    ASSERT_EQ(chdir("/"), 0);
}

// The window started from the build tree finds the command line built beside it; an installed one
// beside the window comes first.
TEST(FindCommandLineProgram, LooksBesideTheWindowThenInTheBuildTree) {
    // A miniature build tree, with the window in src/gui and the command line in src/cli.
    test::TempFolder tree;
    for (const char* folder : {"src/gui", "src/cli"})
        std::filesystem::create_directories(tree / folder);
    const auto built = tree.Write("src/cli/tessaly-cli", "#!/bin/sh\n");
    std::filesystem::permissions(built, std::filesystem::perms::owner_all);
    EXPECT_EQ(FindCommandLineProgram(tree / "src/gui"), built);
    const auto beside = tree.Write("src/gui/tessaly-cli", "#!/bin/sh\n");
    std::filesystem::permissions(beside, std::filesystem::perms::owner_all);
    // Once a program sits beside the window, it is found before the one in src/cli.
    EXPECT_EQ(FindCommandLineProgram(tree / "src/gui"), beside);
}

// An absolute XDG_CONFIG_HOME is used as the configuration root. A relative one is ignored, and
// HOME/.config is used instead. The variable's earlier value is saved and put back at the end so
// other tests see it unchanged.
TEST(UserUnitFolder, FollowsXdgConfigHomeWhenAbsolute) {
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = before != nullptr ? before : "";
    setenv("XDG_CONFIG_HOME", "/tmp/somewhere", 1);
    EXPECT_EQ(UserUnitFolder(), "/tmp/somewhere/systemd/user");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(UserUnitFolder(), std::filesystem::path(std::getenv("HOME")) / ".config/systemd/user");
    if (before != nullptr)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace tessaly
