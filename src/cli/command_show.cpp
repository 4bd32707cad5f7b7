// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/tsv.h"
#include "core/datafile/datafile.h"
#include "core/datafile/securityfiles.h"

#include <iostream>

namespace tessaly::cli {

// The records of one security: date, open, high, low, close and volume, separated by tabs.
int RunShow(Arguments& arguments) {
    // Without --folder the current directory is searched; the option is taken before the operands
    // are collected, and a bad option is reported as bad usage before the operand count is
    // checked.
    const std::string folder = arguments.TakeValue("--folder").value_or(".");
    const auto operands = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    // Exactly one symbol is accepted: none, or two and more, is bad usage.
    if (operands.size() != 1)
        return UsageError("show takes one SYMBOL");
    const std::string& symbol = operands.front();
    const auto path = FindSecurityFile(folder, symbol);
    TextFile file;
    // A symbol with no file found and a file that will not open give the same message and status.
    if (!path || !file.Open(*path)) {
        std::cerr << "tessaly-cli: no data file for " << symbol << " in " << folder << "\n";
        return kExitFailure;
    }
    std::string line;
    // The first line is always dropped as the header; only the lines after it are printed.
    file.ReadLine(line); // the header
    std::string out;
    while (file.ReadLine(line)) {
        // A blank line prints nothing, not an empty row.
        if (line.empty())
            continue;
        out.clear();
        for (std::size_t field = 0; field < 6; ++field) {
            if (field > 0)
                out += '\t';
            // Only the first six fields of each line are printed, each passed through TsvField, so
            // any later field is left out.
            out += TsvField(Field(line, field));
        }
        out += '\n';
        std::cout << out;
    }
    return kExitOk;
}

} // namespace tessaly::cli
