// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/folderlock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly {

FolderLock::~FolderLock() {
    Unlock();
}

FolderLock::Result FolderLock::TryLock(const std::filesystem::path& folder) {
    // Any lock held before is released first, so a repeated TryLock never keeps the earlier
    // descriptor open.
    Unlock();
    error_.clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = folder.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // LOCK_NB makes the call fail at once rather than wait when another open file holds the lock;
    // the descriptor is kept because closing it releases the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return Result::Locked;
    }
    // errno is saved before close can change it; a held lock leaves error_ empty.
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK)
        return Result::Held;
    error_ = folder.string() + ": " + std::strerror(why);
    return Result::Failed;
}

void FolderLock::Unlock() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace tessaly
