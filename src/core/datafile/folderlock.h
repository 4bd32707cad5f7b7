// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace tessaly {

// Keeps two runs from updating one folder at the same time: an exclusive flock on the folder itself,
// taken without waiting and given up when the object goes (or the process ends, however it ends).
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result { Locked, Held, Failed };
    // Tries once to lock folder: Held when another run has it, Failed when the folder does not open
    // or cannot be locked; Error() then says which.
    Result TryLock(const std::filesystem::path& folder);
    void Unlock();
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace tessaly
