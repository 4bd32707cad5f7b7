// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/foldercreation.h"

#include "core/datafile/atomicfile.h"
#include "core/datafile/folderlock.h"
#include "core/metastock/datafile.h"
#include "core/metastock/masterrecords.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

namespace tessaly::metastock {

namespace {

constexpr std::string_view kBuildMark = ".building-";

// The folder without a trailing slash, so that it has a name to build beside it.
std::filesystem::path Named(const std::filesystem::path& folder) {
    const std::filesystem::path normal = folder.lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

std::filesystem::path ParentOf(const std::filesystem::path& folder) {
    return folder.has_parent_path() ? folder.parent_path() : std::filesystem::path(".");
}

// ".NAME.building-": the start of the names of the folders a new folder NAME is built in.
std::string BuildPrefix(const std::filesystem::path& folder) {
    return "." + folder.filename().string() + std::string(kBuildMark);
}

std::string RandomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(8, 'x');
    for (char& c : suffix)
        c = kAlphabet[generator() % (sizeof kAlphabet - 1)];
    return suffix;
}

// Writes an empty master file (its header of zeros) crash-safe: a temporary file, synced and renamed.
MetaStockResult WriteEmptyMaster(const std::filesystem::path& folder, std::string_view name,
                                 std::size_t headerSize) {
    std::string error;
    if (!AtomicFile::WriteWhole(folder / std::string(name), std::string(headerSize, '\0'), &error))
        return FileError("cannot create " + std::string(name) + " in " + folder.string() + ": " + error);
    return {};
}

// EMASTER before MASTER: a crash between the two leaves an EMASTER that CreateFolder completes.
MetaStockResult WriteEmptyMasters(const std::filesystem::path& folder, bool emaster) {
    MetaStockResult written =
        emaster ? WriteEmptyMaster(folder, "EMASTER", kEmasterHeaderSize) : MetaStockResult{};
    if (written)
        written = WriteEmptyMaster(folder, "MASTER", kMasterHeaderSize);
    SyncFolder(folder);
    return written;
}

// Removes the folders that killed runs were building `folder` in: those no run holds locked.
void RemoveAbandonedBuilds(const std::filesystem::path& folder) {
    const std::string prefix = BuildPrefix(folder);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ParentOf(folder), error)) {
        if (!entry.path().filename().string().starts_with(prefix) ||
            entry.symlink_status(error).type() != std::filesystem::file_type::directory)
            continue;
        FolderLock probe;
        if (probe.TryLock(entry.path()) == FolderLock::Result::Locked)
            std::filesystem::remove_all(entry.path(), error);
    }
}

// A new folder beside `folder` to build it in; nullopt with `error` set when none can be made.
std::optional<std::filesystem::path> MakeBuildFolder(const std::filesystem::path& folder, int& error) {
    error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        const std::filesystem::path build = ParentOf(folder) / (BuildPrefix(folder) + RandomSuffix());
        if (::mkdir(build.c_str(), 0777) == 0)
            return build;
        error = errno;
    }
    return std::nullopt;
}

// Whether `folder` holds a data file; the name of the first one found.
std::optional<std::string> SomeDataFile(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (DataFileNumber(entry.path().filename().string()))
            return entry.path().filename().string();
    }
    return std::nullopt;
}

MetaStockResult CompleteFolder(const std::filesystem::path& folder) {
    if (FindEntryIgnoringCase(folder, "MASTER"))
        return {};
    const bool emaster = FindEntryIgnoringCase(folder, "EMASTER").has_value();
    if (!emaster) {
        if (const auto data = SomeDataFile(folder))
            return FileError(*data + " and other data files are listed in no MASTER or EMASTER; a repair "
                                     "lists them again");
    }
    return WriteEmptyMasters(folder, !emaster);
}

// Builds the folder whole beside it and renames it into place. A folder made meanwhile by another run
// is completed instead.
MetaStockResult BuildFolder(const std::filesystem::path& folder) {
    const std::string cannot = "cannot create MetaStock folder " + folder.string() + ": ";
    RemoveAbandonedBuilds(folder);
    int error = 0;
    const auto build = MakeBuildFolder(folder, error);
    if (!build)
        return FileError(cannot + ErrorReason(error));
    FolderLock building; // tells another run's RemoveAbandonedBuilds that this one is not abandoned
    building.TryLock(*build);
    MetaStockResult written = WriteEmptyMasters(*build, true);
    error = 0;
    if (written && ::renameat2(AT_FDCWD, build->c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0)
        error = errno;
    if (!written || error != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(*build, ignored);
        if (!written)
            return written;
        return error == EEXIST ? CompleteFolder(folder) : FileError(cannot + ErrorReason(error));
    }
    SyncFolder(ParentOf(folder));
    return {};
}

} // namespace

MetaStockResult CreateFolder(const std::filesystem::path& given) {
    const std::filesystem::path folder = Named(given);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error)))
        return BuildFolder(folder);
    return CompleteFolder(folder);
}

} // namespace tessaly::metastock
