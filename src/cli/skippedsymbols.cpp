// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/stopsignals.h"

#include <iostream>

namespace tessaly::cli {

// Prints one line per skipped entry; an entry without a symbol prints its reason alone. Any entry
// at all turns the status into a failure.
int ReportSkippedSymbols(const SkippedSymbols& skipped) {
    for (const SkippedSymbol& entry : skipped) {
        if (entry.symbol.empty())
            std::cerr << "tessaly-cli: " << entry.reason << "\n";
        else
            std::cerr << "tessaly-cli: " << entry.symbol << ": " << entry.reason << "\n";
    }
    return skipped.empty() ? kExitOk : kExitFailure;
}

int ConversionExitStatus(const ConversionReport& report) {
    const int status = ReportSkippedSymbols(report.skipped);
    // A stop, from the report or from the signal flag, overrides the skipped status. The count
    // picks its noun, e.g. "1 security" but "3 securities".
    if (!report.cancelled && !StopSignals::Flag())
        return status;
    std::cerr << "tessaly-cli: stopped; " << report.converted
              << (report.converted == 1 ? " security" : " securities")
              << " converted, the others left as they were\n";
    return kExitInterrupted;
}

} // namespace tessaly::cli
