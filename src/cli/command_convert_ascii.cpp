// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/stoppableconversion.h"
#include "core/convert/asciiconverter.h"
#include "core/convert/conversionoption.h"
#include "settings/qsettingsprofile.h"

#include <filesystem>
#include <iostream>

namespace tessaly::cli {

// Converts the securities with the current option of the settings, or with a preset, into the
// output folder; every symbol that had to be skipped is named on standard error with its reason, as
// are the unreadable lines passed over. A library's data file in the output folder is replaced only
// with --overwrite-data-files. SIGINT or SIGTERM stops the run after the security in hand.
int RunConvertAscii(Arguments& arguments) {
    const std::string folder = arguments.TakeValue("--folder").value_or(".");
    const auto out = arguments.TakeValue("--out");
    const auto preset = arguments.TakeValue("--preset");
    const bool overwriteDataFiles = arguments.TakeFlag("--overwrite-data-files");
    const auto symbols = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (!out)
        return UsageError("convert-ascii needs --out DIR");
    if (symbols.empty())
        return UsageError("convert-ascii needs at least one SYMBOL");

    std::error_code error;
    for (const std::string& where : {folder, *out}) {
        if (!std::filesystem::is_directory(where, error)) {
            std::cerr << "tessaly-cli: " << where << " is not a folder\n";
            return kExitFailure;
        }
    }
    const QSettingsProfile profile;
    if (!profile.IsReadable()) {
        std::cerr << "tessaly-cli: cannot read the settings " << profile.FilePath().toStdString() << "\n";
        return kExitFailure;
    }
    ConversionOption option;
    if (preset) {
        const auto stored = LoadPresetOption(profile, *preset);
        if (!stored) {
            std::cerr << "tessaly-cli: no conversion option named " << *preset << "\n";
            return kExitFailure;
        }
        option = *stored;
    } else {
        option = LoadCurrentOption(profile);
    }

    StoppableConversion run(overwriteDataFiles);
    const ConversionReport report = AsciiConversion(folder, option).Convert(symbols, *out, run);
    for (const std::string& note : report.notes)
        std::cerr << "tessaly-cli: " << note << "\n";
    return ConversionExitStatus(report);
}

} // namespace tessaly::cli
