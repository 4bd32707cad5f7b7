// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The status of the symbol a stop caught, before its file was touched.
inline constexpr std::string_view kCancelledStatus = "cancelled";

// What a download did for one symbol, as the report files and the command line tell it.
struct SymbolResult {
    std::string symbol;
    // The count of the report line: records written, -1 for a symbol the source does not know.
    int records = 0;
    // "updated", "no new data", "not found", "cancelled", "not reached" or the reason of a failure.
    std::string status;
    // The name of the source that answered; empty when none did.
    std::string source;
    // Bars of the answer that were dropped as unusable (NaN, zero or negative prices, high below low).
    int droppedBars = 0;
    // The symbol could not be brought up to date because of an error.
    bool failed = false;

    bool operator==(const SymbolResult&) const = default;
};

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
    std::vector<SymbolResult> symbols;
    // Why the run failed or did not start.
    std::string error;
};

} // namespace tessaly
