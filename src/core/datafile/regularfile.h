// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/result.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/stat.h>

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
// The same for a reader that only reads the file: the descriptor stays non-blocking, which a
// regular file's reads do not heed, and `info` gets what its fstat told.
Result<int, OpenError> OpenRegularFileToRead(const std::filesystem::path& path, struct stat& info);

// A file's size and modification time (in nanoseconds), as its fstat told them: a file whose stamp
// is still the same has not been written since.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of what a stat told of a file.
FileStamp StampOf(const struct stat& info);

// The whole of the regular file at `path`, opened as OpenRegularFileToRead opens it, into `text`,
// whose memory is kept for the next file: one open, one fstat, one read and a close for a file that
// does not grow meanwhile (one that does is read on to its end). False, with errno telling why (0
// for a file that is no regular file, which is never waited on), when it cannot be opened or a read
// fails: a part of a file is never given as the whole. `stamp`, when given, gets the file's stamp at
// the open.
bool ReadRegularFile(const std::filesystem::path& path, std::string& text, FileStamp* stamp = nullptr);

} // namespace tessaly
