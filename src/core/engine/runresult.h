// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/engine/symboloutcome.h"

#include <string>
#include <vector>

namespace tessaly {

// How a run ended.
enum class RunEnd {
    Finished,  // every symbol was asked for
    Stopped,   // Cancel or a signal stopped it
    Failed,    // a full disk or a report that cannot be written stopped it
    NotStarted // another run holds the folder, or the report cannot be created: nothing was touched
};

struct RunResult {
    RunEnd end = RunEnd::Finished;
    // The symbols asked for, in the order of the run; symbols the run never reached are left out.
    std::vector<SymbolOutcome> symbols;
    // Why the run failed or did not start.
    std::string error;
};

} // namespace tessaly
