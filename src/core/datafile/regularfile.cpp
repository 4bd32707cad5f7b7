// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/regularfile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

// The seconds and nanoseconds are joined into one count: 2 s and 500 ns give 2'000'000'500.
FileStamp StampOf(const struct stat& info) {
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

Result<int, OpenError> OpenRegularFileToRead(const std::filesystem::path& path, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenError{errno};
    if (::fstat(fd, &info) != 0) {
        // errno is saved first, since close may overwrite it before the caller reads it.
        const int number = errno;
        ::close(fd);
        return OpenError{number};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        // An OpenError with number 0 is what NotRegular reports as a file that is not a regular
        // file.
        return OpenError{};
    }
    return fd;
}

Result<int, OpenError> OpenRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    Result<int, OpenError> opened = OpenRegularFileToRead(path, info);
    if (!opened)
        return opened;
    const int flags = ::fcntl(opened.Value(), F_GETFL);
    // If F_GETFL fails, the descriptor is still returned, just left non-blocking.
    if (flags >= 0)
        ::fcntl(opened.Value(), F_SETFL, flags & ~O_NONBLOCK);
    return opened;
}

bool ReadRegularFile(const std::filesystem::path& path, std::string& text, FileStamp* stamp) {
    struct stat info {};
    const Result<int, OpenError> opened = OpenRegularFileToRead(path, info);
    if (!opened) {
        // errno carries the open's reason to the caller, and is 0 for a file that is not a regular
        // file.
        errno = opened.Error().number;
        return false;
    }
    const int fd = opened.Value();
    if (stamp)
        *stamp = StampOf(info);
    // A negative st_size is clamped to 0.
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    // One byte more than the file holds, so a read that stops short of it has met the end; a file
    // that grows meanwhile is read on to its end.
    text.resize(size + 1);
    std::size_t have = 0;
    for (;;) {
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int number = errno;
            ::close(fd);
            errno = number;
            return false;
        }
        have += static_cast<std::size_t>(got);
        // A read that reaches the stat size without filling the spare byte ends the loop: with
        // size 100 and a buffer of 101, one read of 100 bytes stops here.
        if (got == 0 || (have >= size && have < text.size()))
            break;
        // A full buffer means the file grew, so the buffer doubles and reading goes on.
        if (have == text.size())
            text.resize(2 * text.size());
    }
    ::close(fd);
    text.resize(have);
    return true;
}

} // namespace tessaly
