// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/tsv.h"
#include "core/base/folders.h"
#include "core/engine/downloadreport.h"
#include "core/engine/reportdetails.h"

#include <iostream>

namespace tessaly::cli {

void PrintReportRows(const std::vector<ReportDetail>& details) {
    std::string text;
    for (auto detail = details.rbegin(); detail != details.rend(); ++detail) {
        if (const auto row = PrintedRowOf(*detail))
            text += TsvRow({row->records, row->symbol, row->status});
    }
    std::cout << text;
}

// The rows of the last download's report, the last security first, each failure with its reason.
int RunReport(Arguments& arguments) {
    const auto operands = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (!operands.empty())
        return UsageError("report takes no operands");
    PrintReportRows(ReadReportDetails(UserDataFolder() / std::string(kReportFileName)));
    return kExitOk;
}

} // namespace tessaly::cli
