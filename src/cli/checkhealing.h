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
// True when no finding is left.
bool HealFolder(const std::filesystem::path& folder, const std::vector<SecurityHealth>& results,
                const DownloadServers& servers);

} // namespace tessaly::cli
