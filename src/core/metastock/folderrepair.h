// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// What a repair did: the securities it could not carry over, with the reason, and where the old
// folder is kept.
struct MetaStockRepair {
    std::vector<std::string> dropped;
    std::filesystem::path backup;
};

// Rebuilds a MetaStock folder from what can be read of it: every listed security whose data file
// reads is written anew, with counts, numbers and dates that agree, into a new folder beside it,
// which then takes the folder's place in one step (the two are exchanged); the old folder stays
// beside it as FOLDER.backup-YYYYMMDD-HHMMSS. Returns why nothing was changed, or nullopt.
std::optional<std::string> RepairMetaStockFolder(const std::filesystem::path& folder,
                                                 MetaStockRepair& repair);

} // namespace tessaly
