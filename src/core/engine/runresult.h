// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/engine/symboloutcome.h"
#include "core/net/unreachableserver.h"

#include <optional>

#include <string>
#include <vector>

namespace tessaly {

// How a run ended.
enum class RunEnd {
    Finished,  // every symbol was asked for
    Stopped,   // Cancel or a signal stopped it
    Failed,    // a full disk, a report that cannot be written or an unreachable server stopped it
    NotStarted // another run holds the folder, or the report cannot be created: nothing was touched
};

struct RunResult {
    RunEnd end = RunEnd::Finished;
    // The symbols asked for, in the order of the run; symbols the run never reached are left out.
    std::vector<SymbolOutcome> symbols{};
    // Why the run failed or did not start.
    std::string error{};
    // The quote server the run's first symbols all failed to reach, which ended the run (see
    // kUnreachableStreak), and the symbols it then left untried; those have no report line.
    std::optional<UnreachableServer> unreachable{};
    int notTried = 0;
};

} // namespace tessaly
