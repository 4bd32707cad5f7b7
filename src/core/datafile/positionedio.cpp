// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/positionedio.h"

#include <cerrno>
#include <unistd.h>

namespace tessaly {

// Loops on pread, which leaves the descriptor's own file position alone, and moves its own offset
// and buffer on by each partial count; a return of 0 means the file ended before `size` bytes
// came, which gives false.
bool ReadFullyAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool WriteFullyAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        // A pwrite that moves nothing counts as a failure, so the loop cannot spin without making
        // progress.
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

} // namespace tessaly
