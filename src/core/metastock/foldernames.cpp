// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/foldernames.h"

#include <cerrno>
#include <dirent.h>
#include <string_view>

namespace tessaly::metastock {

std::optional<std::vector<std::string>> EntryNames(const std::filesystem::path& folder) {
    // Each call walks the folder once, with no per-entry stat, so names come back exactly as
    // readdir spells them, with the same case.
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return std::nullopt;
    std::vector<std::string> names;
    const dirent* entry = nullptr;
    // readdir tells its end from a failure only by errno.
    while ((errno = 0, entry = ::readdir(listing)) != nullptr) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    // Take errno before closedir can change it. A nonzero value means readdir stopped on a
    // failure, so the partial list is discarded.
    const bool whole = errno == 0;
    ::closedir(listing);
    if (!whole)
        return std::nullopt;
    return names;
}

} // namespace tessaly::metastock
