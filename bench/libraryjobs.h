// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "benchjob.h"
#include "benchlibrary.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::bench {

// The jobs on the generated library: the row values, the listing, and the conversions of its first
// securities, a row of each conversion for each count of `converted`; their outputs go below `scratch`.
std::vector<Job> LibraryJobs(const BenchLibrary& library, const std::filesystem::path& scratch,
                             const std::vector<int>& converted);

// `tessaly-cli check` of a whole library of `records` records a file against reading every byte of
// its files once (cat to /dev/null), and its title.
Job CheckJob(const BenchLibrary& library, int records);
std::string CheckJobTitle(int securities, int records);

} // namespace tessaly::bench
