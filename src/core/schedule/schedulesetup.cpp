// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/schedulesetup.h"

#include "core/schedule/schedulefiles.h"
#include "core/schedule/scheduleunits.h"

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace tessaly {

namespace {

constexpr std::string_view kCliName = "tessaly-cli";

// is_regular_file rules out folders, which access(X_OK) would pass when they are searchable;
// access checks execute permission for the real user.
bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

std::string EnableCommand() {
    return "systemctl --user enable --now " + std::string(kScheduleTimerName);
}

// A negative status is the -1 that UserManager gives when systemctl could not start or did not
// exit normally; status 1 gives "... failed (exit status 1)".
std::string ManagerFailure(const std::string& command, int status) {
    return command + " failed" + (status < 0 ? " to start" : " (exit status " + std::to_string(status) + ")");
}

} // namespace

std::filesystem::path RunningProgram() {
    std::error_code error;
    // On Linux /proc/self/exe links to the running executable, and canonical follows it to the
    // real file; an error gives an empty path.
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

std::optional<std::filesystem::path> FindCommandLineProgram(const std::filesystem::path& folder) {
    if (IsExecutableFile(folder / kCliName))
        return folder / kCliName;
    // A build tree puts the window in src/gui and the command line in src/cli beside it.
    if (const auto built = (folder / ".." / "cli" / kCliName).lexically_normal(); IsExecutableFile(built))
        return built;
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        // For the last entry find gives npos, which is clamped to the remaining size; with
        // "/usr/bin:/bin", end is 8 and the first candidate is /usr/bin/tessaly-cli.
        const std::size_t end = std::min(rest.find(':'), rest.size());
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, end)) / kCliName;
        // Empty and relative entries are skipped rather than resolved against the current folder.
        if (candidate.is_absolute() && IsExecutableFile(candidate))
            return candidate;
        // Drops the entry and its colon; the clamp keeps the last entry from running past the end.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return std::nullopt;
}

bool PrepareScheduleFolders(std::vector<std::filesystem::path>& folders, std::string& error) {
    if (folders.empty()) {
        error = "a scheduled update needs at least one library folder";
        return false;
    }
    for (std::filesystem::path& folder : folders) {
        std::error_code failure;
        const std::filesystem::path absolute = std::filesystem::absolute(folder, failure).lexically_normal();
        // Stops at the first bad folder; the folders before it have already been rewritten in
        // place.
        if (failure || !std::filesystem::is_directory(absolute, failure)) {
            error = folder.string() + " is not a folder";
            return false;
        }
        // "/lib/" and "/lib" are the same folder; the units name it without the separator.
        folder = absolute.has_filename() ? absolute : absolute.parent_path();
    }
    return true;
}

ScheduleOutcome InstallSchedule(const Schedule& schedule, const std::filesystem::path& cli,
                                const std::filesystem::path& unitFolder, const UserManager& manager) {
    ScheduleOutcome outcome;
    // Checked before anything is written, so a refused path leaves the unit folder untouched and
    // done false.
    if (!IsRunnableProgramPath(cli.string())) {
        outcome.message =
            "systemd cannot run a program whose path holds a quote, an apostrophe, a backslash or a "
            "control character: " +
            cli.string();
        return outcome;
    }
    if (!WriteScheduleUnits(unitFolder, schedule, cli, outcome.message))
        return outcome;
    // The units now exist, so done stays true whatever the manager does next.
    outcome.done = true;
    const std::string written = "The library is updated every weekday at " +
                                TimeOfDayText(schedule.timeOfDay) + " by " +
                                (unitFolder / kScheduleTimerName).string() + ".";
    if (!manager.Runs()) {
        outcome.message = written +
                          "\nNo systemd user manager runs now; once one does, enable the timer with:\n"
                          "  systemctl --user daemon-reload && " +
                          EnableCommand();
        return outcome;
    }
    // The reload lets the manager read the new units before the enable; a failed reload skips the
    // enable, and its status is reported.
    int status = manager.Run({"daemon-reload"});
    if (status == 0)
        status = manager.Run({"enable", "--now", std::string(kScheduleTimerName)});
    outcome.managed = status == 0;
    outcome.managerFailed = status != 0;
    outcome.message =
        written + (status == 0 ? " The timer is enabled." : "\n" + ManagerFailure(EnableCommand(), status));
    return outcome;
}

ScheduleOutcome UninstallSchedule(const std::filesystem::path& unitFolder, const UserManager& manager) {
    ScheduleOutcome outcome;
    if (ReadInstalledSchedule(unitFolder).state == ScheduleState::Off) {
        outcome.done = true;
        outcome.message = "No scheduled update is set.";
        return outcome;
    }
    const bool runs = manager.Runs();
    const std::string disable = "systemctl --user disable --now " + std::string(kScheduleTimerName);
    // The timer is disabled while its unit file still exists; without a manager the status stays
    // 0, so no failure is reported.
    const int status = runs ? manager.Run({"disable", "--now", std::string(kScheduleTimerName)}) : 0;
    // On failure done stays false and the message holds the removal error.
    if (!RemoveScheduleUnits(unitFolder, outcome.message))
        return outcome;
    outcome.done = true;
    // The reload runs only after a successful disable, through short-circuit evaluation.
    outcome.managed = runs && status == 0 && manager.Run({"daemon-reload"}) == 0;
    outcome.managerFailed = runs && !outcome.managed;
    outcome.message = "The scheduled update is off: " + std::string(kScheduleTimerName) + " and " +
                      std::string(kScheduleServiceName) + " are removed.";
    if (status != 0)
        outcome.message += "\n" + ManagerFailure(disable, status);
    return outcome;
}

} // namespace tessaly
