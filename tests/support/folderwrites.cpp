// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/folderwrites.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

namespace tessaly::test {

// IN_NONBLOCK lets Read drain the queued events and stop when read has nothing left, instead of
// blocking.
FolderWrites::FolderWrites(const std::filesystem::path& folder)
    : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO);
}

FolderWrites::~FolderWrites() {
    close(fd_);
}

std::uint64_t FolderWrites::CountUntil(pid_t pid, std::uint64_t limit) {
    // A pidfd turns readable when the process ends, so one poll can wait on the folder and the
    // process together. If it cannot be opened, the loop never runs and 0 is returned.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    std::array<pollfd, 2> watched = {pollfd{fd_, POLLIN, 0}, pollfd{process, POLLIN, 0}};
    std::uint64_t count = 0;
    bool ended = process < 0;
    while (count < limit && !ended) {
        // There is no timeout: poll returns only on a folder event or the end of the process.
        poll(watched.data(), watched.size(), -1);
        ended = (watched[1].revents & POLLIN) != 0;
        // Read drains everything queued, so the count can pass `limit`. Events read in the same
        // pass as the process's end still count.
        count += Read();
    }
    close(process);
    return count;
}

std::uint64_t FolderWrites::Read() {
    alignas(inotify_event) std::array<char, 65536> buffer{};
    std::uint64_t count = 0;
    ssize_t got = 0;
    // The loop ends when read returns 0 or fails because the nonblocking queue is empty.
    while ((got = read(fd_, buffer.data(), buffer.size())) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            // Each record is the fixed header followed by `len` bytes of name, so the next record
            // starts right after them.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            ++count;
        }
    }
    return count;
}

} // namespace tessaly::test
