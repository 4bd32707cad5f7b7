// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/folderedits.h"

#include <system_error>

#include <sys/stat.h>

namespace tessaly {

namespace {

bool IsValidName(const std::string& name) {
    // A valid name is a single path component; a NUL is refused because a C path ends at it.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// `folder` without the "/" that may end it.
std::filesystem::path Plain(const std::filesystem::path& folder) {
    // "a/b/" has an empty filename, so its parent "a/b" stands for the folder; otherwise the
    // parent used below would be the folder itself.
    return folder.has_filename() ? folder : folder.parent_path();
}

} // namespace

std::optional<std::string> RenameFolder(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path from = Plain(folder);
    if (!IsValidName(name))
        return "\"" + name +
               "\" cannot be a folder's name: a name is not empty, not \".\" or \"..\", and holds no \"/\".";
    const std::filesystem::path to = from.parent_path() / name;
    std::error_code error;
    // A name that differs only in case may be the folder itself on a disk that ignores case.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error)) &&
        !std::filesystem::equivalent(from, to, error))
        return "The folder " + from.string() + " cannot be renamed: " + to.string() + " already exists.";
    // Errors come back through `error` instead of as exceptions.
    std::filesystem::rename(from, to, error);
    if (error)
        return "The folder " + from.string() + " cannot be renamed to " + name + ": " + error.message() + ".";
    return std::nullopt;
}

bool HasVisibleSubfolder(const std::filesystem::path& folder, const std::function<bool()>& stopped) {
    // A folder that cannot be opened counts as having no subfolders.
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(listing)) {
        if (stopped())
            break;
        // Skipping names that start with '.' also skips "." and "..".
        if (entry->d_name[0] != '.' && IsFolderEntry(listing, *entry)) {
            found = true;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

bool IsFolderEntry(DIR* folder, const dirent& entry) {
    // The listing's type is trusted when it is definite; a link or an unknown entry is resolved
    // with fstatat, which follows links, relative to the open listing. A broken link counts as no
    // folder.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info {};
    return ::fstatat(::dirfd(folder), entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

} // namespace tessaly
