// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/tsv.h"
#include "core/datafile/securityrowreader.h"

#include <filesystem>
#include <iostream>
#include <utility>

namespace tessaly::cli {

namespace {

std::string ListLine(const SecurityRow& row, bool withRecords) {
    const std::string periodicity(PeriodicityText(row.periodicity));
    if (!withRecords)
        return TsvRow({row.symbol, periodicity, row.firstDate.text, row.lastDate.text, row.trend});
    return TsvRow({row.symbol, periodicity, row.firstDate.text, row.lastDate.text, row.trend,
                   std::to_string(row.records)});
}

} // namespace

// One line per security data file of the folder, in the order the file system returns them: the
// row values the window shows and, unless --no-records, the record count, which reads whole files.
// An entry that is no regular file is named on standard error and skipped.
int RunList(Arguments& arguments) {
    const std::string folder = arguments.TakeValue("--folder").value_or(".");
    const bool withRecords = !arguments.TakeFlag("--no-records");
    const auto operands = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (!operands.empty())
        return UsageError("list takes no operands");
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "tessaly-cli: " << folder << " is not a folder\n";
        return kExitFailure;
    }
    // An entry named like a data file that is no regular file would hold the reader forever.
    SecurityFileNames names = ScanSecurityFileNames(folder);
    for (const std::string& name : names.unusual)
        std::cerr << "tessaly-cli: " << TsvField(NotRegularText(name)) << "\n";
    SecurityRowReader reader(folder, std::move(names.files), withRecords,
                             [withRecords](std::vector<SecurityRow>&& rows, bool) {
                                 std::string text;
                                 for (const SecurityRow& row : rows)
                                     text += ListLine(row, withRecords);
                                 std::cout << text;
                             });
    reader.Wait();
    return kExitOk;
}

} // namespace tessaly::cli
