// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "core/metastock/metastockconversion.h"

#include <iostream>

namespace tessaly::cli {

// Converts the security data files of the symbols into a MetaStock folder.
int RunConvertMetaStock(Arguments& arguments) {
    const std::string folder = arguments.TakeValue("--folder").value_or(".");
    const auto out = arguments.TakeValue("--out");
    const auto symbols = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (!out || out->empty())
        return UsageError("convert-metastock needs --out DIR");
    if (symbols.empty())
        return UsageError("convert-metastock needs at least one SYMBOL");
    const ConversionReport report = ConvertToMetaStock(symbols, folder, *out);
    for (const std::string& note : report.notes)
        std::cerr << "tessaly-cli: MetaStock conversion: " << note << "\n";
    return ReportSkippedSymbols(report.skipped);
}

} // namespace tessaly::cli
