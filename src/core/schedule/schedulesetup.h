// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/schedule.h"
#include "core/schedule/usermanager.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The running program's own file, every link followed (an installed package's /usr/bin/tessaly-cli).
std::filesystem::path RunningProgram();
// tessaly-cli in `folder` when it is there (an installed program), else in the "cli" folder beside
// `folder` (the build tree), else the first one on PATH; nullopt without any.
std::optional<std::filesystem::path> FindCommandLineProgram(const std::filesystem::path& folder);

// Makes the folders absolute; false, with a message for the user in `error`, when there is none or
// one of them is not an existing folder.
bool PrepareScheduleFolders(std::vector<std::filesystem::path>& folders, std::string& error);

// What setting or turning off the scheduled update did, told the user in `message`.
struct ScheduleOutcome {
    // The units were written (or removed): there is something to report.
    bool done = false;
    // A user manager runs and did what was asked of it.
    bool managed = false;
    // A user manager runs but refused what was asked of it.
    bool managerFailed = false;
    std::string message;
};

// Writes the units of `schedule`, running `cli`, to `unitFolder` and, when a user manager runs,
// reloads it and enables and starts the timer; without one the message says how to enable it.
ScheduleOutcome InstallSchedule(const Schedule& schedule, const std::filesystem::path& cli,
                                const std::filesystem::path& unitFolder, const UserManager& manager);
// Stops and disables the timer when a user manager runs, removes both units and reloads the manager.
ScheduleOutcome UninstallSchedule(const std::filesystem::path& unitFolder, const UserManager& manager);

} // namespace tessaly
