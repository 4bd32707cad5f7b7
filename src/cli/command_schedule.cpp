// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/tsv.h"
#include "core/schedule/schedulefiles.h"
#include "core/schedule/schedulesetup.h"

#include <array>
#include <iostream>
#include <string_view>
#include <utility>

namespace tessaly::cli {

namespace {

// The usage of each action, for `schedule ACTION --help`.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kScheduleUsage = {{
    {"set", "schedule set HH:MM --folder DIR [--folder DIR]...: updates every security data file of the\n"
            "folders every weekday at HH:MM"},
    {"show", "schedule show: prints the scheduled update as NAME<tab>VALUE lines: state (on, off or\n"
             "foreign), time, days, one folder line per folder and the program it runs"},
    {"off", "schedule off: stops the scheduled update and removes its timer and service"},
}};

int PrintScheduleHelp(std::string_view action) {
    for (const auto& [name, usage] : kScheduleUsage) {
        if (action.empty() || name == action)
            std::cout << "Usage: tessaly-cli " << usage << "\n";
    }
    return kExitOk;
}

// The status of a set or off: 2 when nothing was written, 1 when the user manager refused.
int Report(const ScheduleOutcome& outcome) {
    // The message goes to standard error when nothing was done, and to standard output otherwise,
    // even when the user manager then refused.
    if (!outcome.done) {
        std::cerr << "tessaly-cli: " << outcome.message << "\n";
        return kExitStopped;
    }
    std::cout << outcome.message << "\n";
    return outcome.managerFailed ? kExitFailure : kExitOk;
}

// operands still holds "set" first, so the time is operands[1]. The time, the folders, the folder
// preparation and the program path are all checked before InstallSchedule writes anything.
int Set(const std::vector<std::string>& operands, std::vector<std::string> folderArguments) {
    if (operands.size() != 2)
        return UsageError("schedule set takes one time HH:MM");
    std::string error;
    const auto time = ParseTimeOfDay(operands[1], &error);
    if (!time)
        return UsageError(error);
    if (folderArguments.empty())
        return UsageError("schedule set needs --folder DIR");
    Schedule schedule{*time, {folderArguments.begin(), folderArguments.end()}};
    if (!PrepareScheduleFolders(schedule.folders, error)) {
        std::cerr << "tessaly-cli: " << error << "\n";
        return kExitStopped;
    }
    // The installed units run this program's own path, so an empty path stops before any file is
    // written.
    const std::filesystem::path cli = RunningProgram();
    if (cli.empty()) {
        std::cerr << "tessaly-cli: cannot tell where this program is\n";
        return kExitStopped;
    }
    return Report(InstallSchedule(schedule, cli, UserUnitFolder(), UserManager()));
}

int Show() {
    const InstalledSchedule installed = ReadInstalledSchedule(UserUnitFolder());
    // Off and Foreign each print a single state line and exit 0; Foreign adds a note on standard
    // error.
    if (installed.state == ScheduleState::Off) {
        std::cout << TsvRow({"state", "off"});
        return kExitOk;
    }
    if (installed.state == ScheduleState::Foreign) {
        std::cout << TsvRow({"state", "foreign"});
        std::cerr << "tessaly-cli: " << (UserUnitFolder() / kScheduleTimerName).string()
                  << " or its service was not written by Tessaly\n";
        return kExitOk;
    }
    const ScheduleUnits& units = installed.units;
    // When the schedule is on, the lines come in this order: state, time, days, one folder line
    // per folder, then program.
    std::cout << TsvRow({"state", "on"}) << TsvRow({"time", TimeOfDayText(units.schedule.timeOfDay)})
              << TsvRow({"days", kScheduleDays});
    for (const std::filesystem::path& folder : units.schedule.folders)
        std::cout << TsvRow({"folder", folder.string()});
    std::cout << TsvRow({"program", units.cli.string()});
    // The older-version warning goes only to standard error, so the lines on standard output keep
    // the same shape.
    if (units.older != OlderService::No)
        std::cerr << "tessaly-cli: " << TsvField((UserUnitFolder() / kScheduleServiceName).string())
                  << " was written by an older version, which "
                  << (units.older == OlderService::FailuresCountedAsSuccess
                          ? "reports a failed update as successful"
                          : "updates only the daily files of the folders themselves, not of their subfolders")
                  << "; schedule set writes it anew\n";
    return kExitOk;
}

} // namespace

// Sets, shows or turns off the update that runs on its own every weekday.
int RunSchedule(Arguments& arguments) {
    const bool help = arguments.TakeFlag("--help");
    // --folder may be given several times; the values are taken before the operands so they are
    // not counted as operands.
    auto folders = arguments.TakeValues("--folder");
    const auto operands = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    const std::string action = operands.empty() ? std::string{} : operands.front();
    // --help returns before the action is checked, with any action, even an unknown one.
    if (help)
        return PrintScheduleHelp(action);
    if (action == "set")
        return Set(operands, std::move(folders));
    if (action != "show" && action != "off")
        return UsageError("schedule takes set, show or off");
    // show and off refuse extra operands and any --folder, which only set uses.
    if (operands.size() != 1 || !folders.empty())
        return UsageError("schedule " + action + " takes no operands or options");
    return action == "show" ? Show() : Report(UninstallSchedule(UserUnitFolder(), UserManager()));
}

} // namespace tessaly::cli
