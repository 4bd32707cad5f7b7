// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/result.h"

#include <filesystem>

namespace tessaly {

// Why OpenRegularFile gave no descriptor.
struct OpenError {
    // The errno of the failed open or fstat; 0 for a file that opened but is no regular file.
    int number = 0;

    bool NotRegular() const { return number == 0; }
    bool operator==(const OpenError&) const = default;
};

// Opens a file for reading without waiting on it: an open of a FIFO waits for a writer and a read
// of a device may never end, so the file is opened non-blocking and kept only when it is a regular
// file (a link to one counts). The descriptor is close-on-exec and blocking again; the caller closes it.
Result<int, OpenError> OpenRegularFile(const std::filesystem::path& path);

} // namespace tessaly
