// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The library's update that runs on its own: every weekday (Monday to Friday) at one time of day,
// over one or more library folders, each brought up to date in turn.
struct Schedule {
    // Minutes after midnight, 00:00 to 23:59.
    std::chrono::minutes timeOfDay{0};
    // Absolute paths.
    std::vector<std::filesystem::path> folders;

    bool operator==(const Schedule&) const = default;
};

// The days the update runs on, as a calendar event of systemd names them.
inline constexpr std::string_view kScheduleDays = "Mon..Fri";

// Reads a time of day written HH:MM (or H:MM), 00:00 to 23:59; nullopt, with a message for the user
// in `error`, for anything else.
std::optional<std::chrono::minutes> ParseTimeOfDay(std::string_view text, std::string* error = nullptr);
// Reads a time of day as a user types it into a time field: "18:05", "6:05", "18.05" or "18h05",
// or digits alone, the last two the minutes when there are three or four ("1805", "605") and the
// hour alone when there are one or two ("18"); blanks around it are ignored. Nullopt for anything
// else or a time past 23:59.
std::optional<std::chrono::minutes> ReadTypedTimeOfDay(std::string_view text);
// The time of day as HH:MM.
std::string TimeOfDayText(std::chrono::minutes timeOfDay);

} // namespace tessaly
