// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/durablebatch.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tessaly {

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : ".";
}

// Runs `sync` on an open descriptor of each folder; returns the errno of the first failure, or 0.
template <typename Sync>
int SyncFolders(const std::set<std::filesystem::path>& folders, Sync sync) {
    for (const std::filesystem::path& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool ok = fd >= 0 && sync(fd) == 0;
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!ok)
            return error;
    }
    return 0;
}

// The identity of an existing file on its device; nullopt when it does not exist.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
}

} // namespace

bool FolderIgnoresCase(const std::filesystem::path& folder) {
    AtomicFile probe(folder / "case");
    if (!probe.IsOpen())
        return false;
    std::string otherCase = probe.Temporary().filename().string();
    for (char& c : otherCase)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return FileIdentity(probe.Temporary()) == FileIdentity(folder / otherCase);
}

DurableBatch::~DurableBatch() {
    Discard();
}

bool DurableBatch::Add(std::unique_ptr<AtomicFile>& file) {
    if (!file->Close(start_ == WriteStart::OnClose))
        return false;
    const auto [place, isNew] = positions_.try_emplace(file->Target(), files_.size());
    if (isNew)
        files_.push_back(std::move(file));
    else
        files_[place->second] = std::move(file);
    return true;
}

std::vector<std::unique_ptr<AtomicFile>> DurableBatch::Commit() {
    std::set<std::filesystem::path> folders;
    for (const auto& file : files_)
        folders.insert(FolderOf(file->Target()));
    // Syncing the file system of each folder writes every temporary file in it to disk at once.
    const int syncError = SyncFolders(folders, ::syncfs);
    std::vector<std::unique_ptr<AtomicFile>> failed;
    for (auto& file : files_) {
        if (syncError != 0)
            file->Abandon("cannot sync", syncError);
        else if (file->Publish())
            continue;
        failed.push_back(std::move(file));
    }
    Discard();
    // Makes the renames durable; they are done whatever this reports.
    if (syncError == 0)
        SyncFolders(folders, ::fsync);
    return failed;
}

void DurableBatch::Discard() {
    files_.clear();
    positions_.clear();
}

} // namespace tessaly
