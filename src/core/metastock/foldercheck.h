// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/metastock/masterdirectory.h"

#include <string>
#include <vector>

namespace tessaly {

// Something wrong in a MetaStock folder, as CheckFolder finds it. A problem that `blocksWrites` means
// the folder's counts or numbers cannot be trusted: a conversion leaves such a folder alone.
struct MetaStockProblem {
    std::string text;
    bool blocksWrites = false;

    bool operator==(const MetaStockProblem&) const = default;
};

namespace metastock {

// What is wrong in the folder of the open master files: counts that disagree with the records the
// files hold, file numbers listed twice, MASTER and EMASTER listing different securities, data files
// missing, damaged, linked elsewhere or no regular file, master dates that are not the data file's,
// data files no master file lists, and a missing XMASTER.
std::vector<MetaStockProblem> CheckFolder(const MasterDirectory& masters);

} // namespace metastock
} // namespace tessaly
