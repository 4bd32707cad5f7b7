// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "benchjob.h"
#include "benchlibrary.h"

#include <filesystem>
#include <vector>

namespace tessaly::bench {

// The jobs on the generated library: the row values, the listing, and the conversions of its first
// securities, a row of each conversion for each count of `converted`; their outputs go below `scratch`.
std::vector<Job> LibraryJobs(const BenchLibrary& library, const std::filesystem::path& scratch,
                             const std::vector<int>& converted);

} // namespace tessaly::bench
