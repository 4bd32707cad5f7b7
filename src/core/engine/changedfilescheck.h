// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/engine/symboloutcome.h"

#include <filesystem>
#include <vector>

namespace tessaly {

// The health check of the data files a run changed, which the engine asks once the run has written
// them and before it writes its report; the front ends hand it over (see FindingsAfterRun).
class ChangedFilesCheck {
public:
    virtual ~ChangedFilesCheck() = default;
    // Fills in the findings of each outcome of a run in `folder` that wrote records (wroteFrom):
    // those of its data file that reach that day or later. Other files are not read.
    virtual void NoteFindings(const std::filesystem::path& folder, std::vector<SymbolOutcome>& outcomes) = 0;
};

} // namespace tessaly
