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

} // namespace

DataFileBatch::DataFileBatch()
    : mark_(".new-" + std::to_string(::getpid())) {}

DataFileBatch::~DataFileBatch() {
    Discard();
}

int DataFileBatch::Add(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                       bool missing) {
    const auto [place, isNew] = positions_.try_emplace(target, files_.size());
    if (isNew)
        files_.emplace_back(target, TemporaryOf(target, mark_));
    const std::filesystem::path& temporary = files_[place->second].second;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    int error = fd < 0 ? errno : 0;
    if (error == 0 && !WriteFullyAt(fd, 0, bytes.data(), bytes.size()))
        error = errno != 0 ? errno : EIO;
    if (error == 0)
        error = KeepMode(fd, target, missing);
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(place->second));
        positions_.clear();
        for (std::size_t i = 0; i < files_.size(); ++i)
            positions_[files_[i].first] = i;
    }
    return error;
}

std::vector<std::string> DataFileBatch::Commit() {
    std::vector<std::string> failures;
    if (files_.empty())
        return failures;
    const std::filesystem::path folder = files_.front().first.parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the file system writes every temporary file to disk at once.
    const int syncError = fd < 0 ? errno : ::syncfs(fd) != 0 ? errno : 0;
    for (const auto& [target, temporary] : files_) {
        const int error = syncError != 0                                     ? syncError
                          : ::rename(temporary.c_str(), target.c_str()) != 0 ? errno
                                                                             : 0;
        if (error != 0) {
            ::unlink(temporary.c_str());
            failures.push_back(Failure(target, error));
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

void DataFileBatch::Discard() {
    for (const auto& [target, temporary] : files_)
        ::unlink(temporary.c_str());
    files_.clear();
    positions_.clear();
}

} // namespace tessaly::metastock
