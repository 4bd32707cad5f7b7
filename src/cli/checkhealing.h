// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/serverchoices.h"
#include "core/health/folderhealth.h"

#include <filesystem>
#include <vector>

namespace tessaly::cli {

// Heals the findings of `results`, the check of `folder`, from the quote sources of `servers`
// under the folder's lock; prints each record written, each hole confirmed and each finding left
// (with why) as lines of check's output, and keeps the journal and the folder's confirmed holes.
enum class Healed {
    Clean,    // no finding is left
    Findings, // some are left, or something could not be written
    Busy,     // another run holds the folder: nothing was touched
};
// `markets` are the symbol database's, for the update of stale files.
Healed HealFolder(const std::filesystem::path& folder, const std::vector<SecurityHealth>& results,
                  const DownloadServers& servers, const SymbolMarkets& markets);

} // namespace tessaly::cli
