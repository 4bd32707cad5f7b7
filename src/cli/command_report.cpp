// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/tsv.h"
#include "core/base/folders.h"
#include "core/engine/downloadreport.h"

#include <iostream>

namespace tessaly::cli {

void PrintReportRows(const std::filesystem::path& report) {
    for (const ReportRow& row : ReadReportRows(report))
        std::cout << TsvRow({row.records, row.symbol, row.status});
}

// The rows of the last download's report, the last security first, as the report dialog shows them.
int RunReport(Arguments& arguments) {
    const auto operands = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (!operands.empty())
        return UsageError("report takes no operands");
    PrintReportRows(UserDataFolder() / std::string(kReportFileName));
    return kExitOk;
}

} // namespace tessaly::cli
