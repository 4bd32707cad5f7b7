// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/regularfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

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
        const int number = errno;
        ::close(fd);
        return OpenError{number};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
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
    if (flags >= 0)
        ::fcntl(opened.Value(), F_SETFL, flags & ~O_NONBLOCK);
    return opened;
}

bool ReadRegularFile(const std::filesystem::path& path, std::string& text, FileStamp* stamp) {
    struct stat info {};
    const Result<int, OpenError> opened = OpenRegularFileToRead(path, info);
    if (!opened)
        return false;
    const int fd = opened.Value();
    if (stamp)
        *stamp = StampOf(info);
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(done);
    return true;
}

} // namespace tessaly
