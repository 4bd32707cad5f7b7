// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>

namespace tessaly::test {

// The creations, writes and renames in a folder, counted as they happen: a test that stops a
// process after one of its writes knows it is at work then, without watching a clock.
class FolderWrites {
public:
    explicit FolderWrites(const std::filesystem::path& folder);
    ~FolderWrites();
    FolderWrites(const FolderWrites&) = delete;
    FolderWrites& operator=(const FolderWrites&) = delete;

    // Waits until `limit` events have come or the process ends; the number counted.
    std::uint64_t CountUntil(pid_t pid, std::uint64_t limit);

private:
    // The events waiting to be read.
    std::uint64_t Read();

    int fd_;
};

} // namespace tessaly::test
