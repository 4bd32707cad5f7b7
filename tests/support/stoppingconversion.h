// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/conversion.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tessaly::test {

// Watches a conversion run as the window does: keeps every report and cancels once `stopAfter`
// securities are done.
class StoppingConversion final : public ConversionObserver {
public:
    explicit StoppingConversion(std::int64_t stopAfter)
        : stopAfter_(stopAfter) {}

    void Report(std::int64_t done, std::int64_t total) override { reports.emplace_back(done, total); }
    bool Cancelled() const override { return !reports.empty() && reports.back().first >= stopAfter_; }
    bool MayOverwriteDataFile(const std::filesystem::path&) override { return false; }

    std::vector<std::pair<std::int64_t, std::int64_t>> reports;

private:
    std::int64_t stopAfter_;
};

} // namespace tessaly::test
