// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/stoppableconversion.h"
#include "core/metastock/metastockconversion.h"

#include <iostream>

namespace tessaly::cli {

// Converts the security data files of the symbols into a MetaStock folder; SIGINT or SIGTERM stops
// the run after the security in hand.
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
    StoppableConversion run;
    const ConversionReport report = MetaStockConversion(folder).Convert(symbols, *out, run);
    for (const std::string& note : report.notes)
        std::cerr << "tessaly-cli: MetaStock conversion: " << note << "\n";
    return ConversionExitStatus(report);
}

} // namespace tessaly::cli
