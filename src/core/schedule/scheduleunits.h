// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/schedule.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The systemd user units that run a Schedule: a timer that fires every weekday at its time (and at
// the next start when the computer was off then) and the service it starts, which runs one
// `tessaly-cli download --folder DIR... --all --recursive`: every data file of the folders and the
// folders below them, each with its own periodicity, in one run with one report. The download's exit
// status is the service's, so that systemd (`systemctl --user status tessaly-update`) shows a failed
// run as failed.
inline constexpr std::string_view kScheduleTimerName = "tessaly-update.timer";
inline constexpr std::string_view kScheduleServiceName = "tessaly-update.service";

// The timer unit's text.
std::string ScheduleTimerText(const Schedule& schedule);
// The service unit's text; `cli` is the absolute path of the tessaly-cli it runs.
std::string ScheduleServiceText(const Schedule& schedule, const std::filesystem::path& cli);

// One argument of an ExecStart= line as systemd reads it back: quoted when it holds anything but
// letters, digits and a few marks, with backslash escapes inside the quotes, and every "%" and "$"
// doubled so that systemd expands neither specifiers nor variables in it.
std::string ExecStartArgument(std::string_view argument);
// The program's path, the first word of an ExecStart= line: the same, but with "$" left single,
// since systemd expands no variables there.
std::string ExecStartProgram(std::string_view path);
// Whether systemd runs a program at this path: absolute, and without the quotes, backslashes and
// control characters it refuses in a program's name however they are quoted.
bool IsRunnableProgramPath(std::string_view path);
// The words of a command line written with ExecStartProgram and ExecStartArgument; nullopt for one
// that uses anything those do not write (a specifier, a variable, a backslash outside quotes).
std::optional<std::vector<std::string>> SplitExecStartArguments(std::string_view line);

// A service an older version wrote, which writing the schedule again mends.
enum class OlderService {
    No,
    // One download per folder, each failed run counted as a success.
    FailuresCountedAsSuccess,
    // One download of the folders' own daily files, without their subfolders, weekly and monthly files.
    OwnDailyFilesOnly,
};

// What a pair of unit files this program wrote holds.
struct ScheduleUnits {
    Schedule schedule;
    std::filesystem::path cli;
    OlderService older = OlderService::No;
};
// Reads back the pair; nullopt unless both texts are exactly what ScheduleTimerText and
// ScheduleServiceText (or an older version) write for some schedule, so that a file changed by
// hand is never guessed at.
std::optional<ScheduleUnits> ReadScheduleUnits(std::string_view timer, std::string_view service);

} // namespace tessaly
