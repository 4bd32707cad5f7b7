// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/folderlock.h"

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
    // Gives up any lock this object already holds, so calling TryLock twice never leaves an
    // earlier descriptor open.
    Unlock();
    error_.clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "cannot open folder " + folder.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close(), which may overwrite it.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) {
            error_ = "another run is updating " + folder.string();
            return Result::Held;
        }
        error_ = "cannot lock folder " + folder.string() + ": " + std::strerror(why);
        return Result::Failed;
    }
    // The descriptor stays open for as long as the lock is held; closing it in Unlock releases the
    // flock.
    fd_ = fd;
    return Result::Locked;
}

void FolderLock::Unlock() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace tessaly
