// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// What a repair did: the securities it could not carry over, with the reason, the data files it listed
// again under their own names ("F21.DAT as F21"), and where the old folder is kept.
struct MetaStockRepair {
    std::vector<std::string> dropped;
    std::vector<std::string> recovered;
    std::filesystem::path backup;
};

// Rebuilds a MetaStock folder from what can be read of it: every listed security whose data file
// reads is written anew, with counts, numbers and dates that agree, into a new folder beside it,
// which then takes the folder's place in one step (the two are exchanged); the old folder stays
// beside it as FOLDER.backup-YYYYMMDD-HHMMSS. Master files missing, empty or damaged are rebuilt from
// what the others and the data files tell: MASTER from EMASTER or EMASTER from MASTER, and the data
// files of lost ones (every data file when both MASTER and EMASTER are lost, those beyond 255 when
// XMASTER is) listed under their file names. Returns why nothing was changed, or nullopt.
std::optional<std::string> RepairMetaStockFolder(const std::filesystem::path& folder,
                                                 MetaStockRepair& repair);

} // namespace tessaly
