// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace tessaly {

// The advisory lock (flock) a download run holds on its library folder, so that two runs never
// write the same data files at once. The lock ends with the object or the process.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result { Locked, Held, Failed };
    // Tries once to lock folder; Held when another holder has it, Failed (with Error()) when the
    // folder cannot be opened.
    Result TryLock(const std::filesystem::path& folder);
    void Unlock();
    bool IsLocked() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace tessaly
