// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace tessaly::test {

// The names of the files in a folder.
inline std::set<std::string> FileNamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Whether `actual` holds the same files as `expected`, each byte for byte.
inline testing::AssertionResult SameFiles(const std::filesystem::path& expected,
                                          const std::filesystem::path& actual) {
    const auto names = FileNamesIn(expected);
    if (FileNamesIn(actual) != names)
        return testing::AssertionFailure() << actual << " does not hold the files of " << expected;
    for (const std::string& name : names) {
        if (ReadFile(actual / name) != ReadFile(expected / name))
            return testing::AssertionFailure() << name << " differs from " << (expected / name);
    }
    return testing::AssertionSuccess();
}

} // namespace tessaly::test
