// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/scheduleunits.h"

#include <filesystem>
#include <string>

namespace tessaly {

// The folder of the user's own systemd units: $XDG_CONFIG_HOME/systemd/user, or
// ~/.config/systemd/user when XDG_CONFIG_HOME is not set to an absolute path. Not created here.
std::filesystem::path UserUnitFolder();

// What the unit folder holds under the schedule's names.
enum class ScheduleState {
    Off,     // neither unit
    On,      // the pair as this program writes it
    Foreign, // something else: one unit alone, or units changed by hand or written by another program
};

struct InstalledSchedule {
    ScheduleState state = ScheduleState::Off;
    // Set when the state is On.
    ScheduleUnits units;
};

InstalledSchedule ReadInstalledSchedule(const std::filesystem::path& unitFolder);
// Writes the service, then the timer, each crash-safe, creating the folder when needed. Reports
// success; `error` says what failed.
bool WriteScheduleUnits(const std::filesystem::path& unitFolder, const Schedule& schedule,
                        const std::filesystem::path& cli, std::string& error);
// Removes both units and the timer's link in timers.target.wants (left by an enable whose disable
// the user manager did not do). Reports success; `error` says what failed.
bool RemoveScheduleUnits(const std::filesystem::path& unitFolder, std::string& error);

} // namespace tessaly
