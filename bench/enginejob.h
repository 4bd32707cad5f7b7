// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "benchjob.h"

#include <filesystem>

namespace tessaly::bench {

// The download engine's own work on answers of 10,000 daily records, replayed from memory (parse,
// rescale, order, write the data file), against what memory and one durable write of the same file
// allow, and against pandas doing the same when python3 and pandas are installed; the files go below
// `scratch`.
Job EngineJob(const std::filesystem::path& scratch);

} // namespace tessaly::bench
