// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/schedulefiles.h"

#include "core/datafile/atomicfile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace tessaly {

namespace {

// Reads the whole file as bytes; nullopt when it cannot be opened, which includes a missing file.
std::optional<std::string> ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// std::filesystem::remove treats a missing file as no error, so only a real failure sets `error`.
bool RemoveFile(const std::filesystem::path& path, std::string& error) {
    std::error_code failure;
    std::filesystem::remove(path, failure);
    if (failure)
        error = "cannot remove " + path.string() + ": " + failure.message();
    return !failure;
}

} // namespace

std::filesystem::path UserUnitFolder() {
    std::filesystem::path base;
    // Only an absolute XDG_CONFIG_HOME is used; a relative or empty value falls back to HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        // Without a non-empty HOME the base becomes /tmp/.config.
        base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".config";
    }
    return base / "systemd" / "user";
}

InstalledSchedule ReadInstalledSchedule(const std::filesystem::path& unitFolder) {
    const auto timer = ReadText(unitFolder / kScheduleTimerName);
    const auto service = ReadText(unitFolder / kScheduleServiceName);
    InstalledSchedule installed;
    // With neither file the state stays Off.
    if (!timer && !service)
        return installed;
    // Only a present pair is parsed; a lone unit, or a pair that ReadScheduleUnits rejects, makes
    // the state Foreign with default units.
    const auto units = timer && service ? ReadScheduleUnits(*timer, *service) : std::nullopt;
    installed.state = units ? ScheduleState::On : ScheduleState::Foreign;
    if (units)
        installed.units = *units;
    return installed;
}

bool WriteScheduleUnits(const std::filesystem::path& unitFolder, const Schedule& schedule,
                        const std::filesystem::path& cli, std::string& error) {
    std::error_code failure;
    // create_directories also succeeds when the folder already exists.
    std::filesystem::create_directories(unitFolder, failure);
    if (failure) {
        error = "cannot create " + unitFolder.string() + ": " + failure.message();
        return false;
    }
    // The service first: a timer is never left pointing at a service that is not there.
    return AtomicFile::WriteWhole(unitFolder / kScheduleServiceName, ScheduleServiceText(schedule, cli),
                                  &error) &&
           AtomicFile::WriteWhole(unitFolder / kScheduleTimerName, ScheduleTimerText(schedule), &error);
}

bool RemoveScheduleUnits(const std::filesystem::path& unitFolder, std::string& error) {
    // The link is removed only when it is a symlink; if is_symlink fails, as for a missing path,
    // the link step is skipped.
    const std::filesystem::path link = unitFolder / "timers.target.wants" / kScheduleTimerName;
    std::error_code failure;
    if (std::filesystem::is_symlink(link, failure) && !RemoveFile(link, error))
        return false;
    // Stops at the first failure; a unit that is already missing counts as removed, so removing
    // twice succeeds.
    return RemoveFile(unitFolder / kScheduleTimerName, error) &&
           RemoveFile(unitFolder / kScheduleServiceName, error);
}

} // namespace tessaly
