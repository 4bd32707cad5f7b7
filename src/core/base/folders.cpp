// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace tessaly {

std::filesystem::path UserDataFolder() {
    std::filesystem::path base;
    // A relative or empty XDG_DATA_HOME is ignored and the HOME-based folder is used instead.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        // Without HOME, or with an empty one, the base becomes /tmp/.local/share.
        base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".local" / "share";
    }
    return base / "Norvane" / "Tessaly";
}

std::filesystem::path AssetFolderFor(const std::filesystem::path& executableFolder) {
    std::error_code error;
    std::filesystem::path installed = executableFolder.parent_path() / "share" / "tessaly";
    // The error_code overload is used, so a missing or unreadable folder yields false instead of
    // throwing.
    if (std::filesystem::is_directory(installed, error))
        return installed;
    return executableFolder;
}

std::filesystem::path AssetFolder() {
    std::error_code error;
    // On Linux /proc/self/exe links to the running executable. When it cannot be read, the current
    // folder is returned instead, which is an empty path if that fails too.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return AssetFolderFor(executable.parent_path());
}

} // namespace tessaly
