// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/stopsignals.h"
#include "core/convert/conversion.h"

#include <cstdint>
#include <filesystem>

namespace tessaly::cli {

// A conversion run by a command, as the run sees it: SIGINT or SIGTERM stops it (it finishes the
// security in hand, puts the ones done in place and leaves the rest as they were), and an output
// replaces a library's data file only when the command allows it. The signals stop the run from the
// time this object is made; ConversionExitStatus tells the command's status then.
class StoppableConversion final : public ConversionObserver {
public:
    explicit StoppableConversion(bool mayOverwriteDataFiles = false)
        : mayOverwrite_(mayOverwriteDataFiles) {}

    void Report(std::int64_t, std::int64_t) override {}
    bool Cancelled() const override { return StopSignals::Flag().load(); }
    bool MayOverwriteDataFile(const std::filesystem::path&) override { return mayOverwrite_; }

private:
    const StopSignals signals_;
    bool mayOverwrite_;
};

} // namespace tessaly::cli
