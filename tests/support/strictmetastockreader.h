// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/metastock/datafile.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tessaly::test {

// Reads a MetaStock folder the way a strict reader would, trusting nothing the library wrote: every
// count equals the records its file holds, MASTER and EMASTER list the same securities under file
// numbers in range and used once, every listed data file is a plain file whose header count matches
// its size and whose dates rise. With `datesAgree` the master dates must also be the data files'
// first and last. Returns the records by symbol; `problem` says what failed (empty when none).
std::map<std::string, std::vector<DataRecord>> ReadStrictly(const std::filesystem::path& folder,
                                                            std::string& problem, bool datesAgree = true);

} // namespace tessaly::test
