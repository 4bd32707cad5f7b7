// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::metastock {

// The names of the entries of `folder` but "." and "..", in the order the system gives them; nullopt
// when the folder cannot be read to its end. Names alone, as the system lists them, cost no path
// object and no further look-up for each entry, which counts in a folder of thousands of data files.
std::optional<std::vector<std::string>> EntryNames(const std::filesystem::path& folder);

} // namespace tessaly::metastock
