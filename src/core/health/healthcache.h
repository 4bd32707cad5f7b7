// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/folderhealth.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tessaly {

// The open findings of a folder's data files at its last whole check, kept in the program folder
// ("health/" and a name made from the folder's path) with each file's size and modification time,
// so the securities list shows them without checking again: a count is trusted only for a file
// whose size and time are still those it had then.
class HealthCache {
public:
    // The file the counts of `folder` are kept in.
    static std::filesystem::path PathFor(const std::filesystem::path& programFolder,
                                         const std::filesystem::path& folder);
    // Keeps the counts of `results`, a whole check of `folder`, with the size and time each file had
    // when the check read it (now, for a file it could not read).
    static bool Save(const std::filesystem::path& programFolder, const std::filesystem::path& folder,
                     const std::vector<SecurityHealth>& results, std::string& error);
    // The counts of the files of `folder` that have not changed since they were kept, by file name.
    static std::map<std::string, int> Load(const std::filesystem::path& programFolder,
                                           const std::filesystem::path& folder);
};

} // namespace tessaly
