// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/arguments.h"
#include "core/convert/conversion.h"
#include "core/convert/skippedsymbol.h"
#include "core/engine/reportdetails.h"

#include <string_view>
#include <vector>

namespace tessaly::cli {

// One subcommand of tessaly-cli: its name, its lines in the usage text, what `COMMAND --help` says
// of it beside them, and what runs it.
struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view help;
    int (*run)(Arguments& arguments);
};

int RunList(Arguments& arguments);
int RunShow(Arguments& arguments);
int RunDownload(Arguments& arguments);
int RunReport(Arguments& arguments);
int RunConfig(Arguments& arguments);

// Prints the rows of a download report (Records, Symbol, Status, tab-separated) on standard output,
// the last security first; a symbol the run never reached has no row.
void PrintReportRows(const std::vector<ReportDetail>& details);
int RunConvertAscii(Arguments& arguments);
int RunOption(Arguments& arguments);
int RunConvertMetaStock(Arguments& arguments);
int RunMetaStock(Arguments& arguments);
int RunSchedule(Arguments& arguments);
int RunCheck(Arguments& arguments);

// Names every skipped symbol with its reason on standard error; the exit status of a conversion.
int ReportSkippedSymbols(const SkippedSymbols& skipped);
// Names the skipped symbols too; the exit status of a conversion run, 130 when SIGINT or SIGTERM
// came while it ran (with what it had converted by then).
int ConversionExitStatus(const ConversionReport& report);

// Prints the usage on standard error and returns the bad-usage status.
int UsageError(std::string_view message);

} // namespace tessaly::cli
