// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::bench {

// A library of generated security data files: one file per security, each a seeded random walk of
// daily records over the same weekdays, so every run of one size holds the same bytes.
struct BenchLibrary {
    std::filesystem::path folder;
    std::vector<std::string> symbols; // S00000, S00001, ...
    std::uint64_t bytes = 0;
};

BenchLibrary GenerateLibrary(const std::filesystem::path& folder, int securities, int records,
                             std::uint32_t seed);

} // namespace tessaly::bench
