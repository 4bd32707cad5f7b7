// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/progress.h"
#include "core/health/folderhealth.h"
#include "core/health/healer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly {

// What healing made of one security's findings.
struct SecurityHealing {
    std::string symbol;
    std::string fileName;
    HealOutcome outcome;
};

// What healing made of a folder's findings; `errors` says what could not be done.
struct FolderHealing {
    std::vector<SecurityHealing> securities;
    std::vector<std::string> errors;
    // Another run held the folder's lock: nothing was touched ("another run is updating FOLDER").
    bool busy = false;
};

// Heals the findings of `results`, a check of `folder`, under the folder's lock: each file by
// `healer`, every record written and hole confirmed appended to the journal at `journal`, the
// confirmed holes kept beside the data files; a stale file is brought up to date as a download
// does. Told after each security; a cancel stops between two. A folder whose lock another run
// holds is left as it is.
FolderHealing HealFolder(const std::filesystem::path& folder, const std::vector<SecurityHealth>& results,
                         Healer& healer, const std::filesystem::path& journal, Progress* progress = nullptr);

// Confirms holes the user knows for closures: kept beside the data files and in the journal.
// Returns the reason when they could not be kept.
std::optional<std::string> ConfirmHoles(const std::filesystem::path& folder,
                                        const std::vector<SecurityHealth>& holes,
                                        const std::filesystem::path& journal);

} // namespace tessaly
