// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/datafilebatch.h"

#include "core/datafile/positionedio.h"
#include "core/metastock/datafile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::metastock {

namespace {

std::filesystem::path TemporaryOf(const std::filesystem::path& target, const std::string& mark) {
    return target.parent_path() / ("." + target.filename().string() + mark);
}

// The mode the new content keeps: the target's, or 0644 for a new file as ReplaceDataFile gives it
// where the user's umask leaves it.
int KeepMode(int fd, const std::filesystem::path& target, bool missing) {
    struct stat existing {};
    const mode_t mode =
        !missing && ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : mode_t{0644};
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

std::string Failure(const std::filesystem::path& target, int error) {
    return target.filename().string() + ": " + ErrorReason(error);
}

// Writes `bytes` to `path`, opened with `flags`; removes what it made of the file when it fails.
int WriteFile(const std::filesystem::path& path, int flags, std::span<const std::uint8_t> bytes,
              const std::filesystem::path& target, bool missing) {
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = WriteFullyAt(fd, 0, bytes.data(), bytes.size()) ? 0 : errno != 0 ? errno : EIO;
    if (error == 0)
        error = KeepMode(fd, target, missing);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(path.c_str());
    return error;
}

} // namespace

DataFileBatch::DataFileBatch()
    : mark_(".new-" + std::to_string(::getpid())) {}

DataFileBatch::~DataFileBatch() {
    Discard();
}

int DataFileBatch::Add(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                       bool missing) {
    const auto known = positions_.find(target);
    // A new file goes in under its own name at once: no master file on disk lists it before the
    // commit, and a file a killed run left so is taken over by the next new security of its number.
    if (known == positions_.end() && missing) {
        const int error = WriteFile(target, O_EXCL, bytes, target, true);
        if (error == 0) {
            positions_.emplace(target, files_.size());
            files_.push_back({target, {}, true});
        }
        if (error != EEXIST)
            return error;
        missing = false;
    }
    const std::filesystem::path temporary = TemporaryOf(target, mark_);
    const int error = WriteFile(temporary, O_TRUNC, bytes, target, missing);
    if (known == positions_.end()) {
        if (error == 0) {
            positions_.emplace(target, files_.size());
            files_.push_back({target, temporary, false});
        }
    } else if (error == 0) {
        files_[known->second].temporary = temporary;
    } else if (!files_[known->second].temporary.empty()) {
        // The earlier content waited in the temporary file just overwritten.
        files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(known->second));
        positions_.clear();
        for (std::size_t i = 0; i < files_.size(); ++i)
            positions_[files_[i].target] = i;
    }
    return error;
}

std::vector<std::string> DataFileBatch::Commit() {
    std::vector<std::string> failures;
    if (files_.empty())
        return failures;
    const std::filesystem::path folder = files_.front().target.parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the file system writes every file to disk at once, the new ones' names with them.
    const int syncError = fd < 0 ? errno : ::syncfs(fd) != 0 ? errno : 0;
    for (const File& file : files_) {
        int error = syncError;
        if (error == 0 && !file.temporary.empty() &&
            ::rename(file.temporary.c_str(), file.target.c_str()) != 0)
            error = errno;
        if (error != 0) {
            Remove(file);
            failures.push_back(Failure(file.target, error));
        }
    }
    // Makes the renames durable.
    if (fd >= 0 && syncError == 0)
        ::fsync(fd);
    if (fd >= 0)
        ::close(fd);
    files_.clear();
    positions_.clear();
    return failures;
}

void DataFileBatch::Remove(const File& file) {
    if (!file.temporary.empty())
        ::unlink(file.temporary.c_str());
    // A file written under its own name was not there before the batch.
    if (file.created)
        ::unlink(file.target.c_str());
}

void DataFileBatch::Discard() {
    for (const File& file : files_)
        Remove(file);
    files_.clear();
    positions_.clear();
}

} // namespace tessaly::metastock
