// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <dirent.h>

namespace tessaly {

// Renames `folder` to `name` in the same parent folder, in one step: at any moment, a crash
// included, the folder has either its old or its new name. Never replaces an existing file or
// folder. Returns why the folder keeps its name, or nothing once it has the new one.
std::optional<std::string> RenameFolder(const std::filesystem::path& folder, const std::string& name);

// Whether `folder` holds at least one folder a user sees (hidden ones are left out). Stops at the
// first one found, or when `stopped` says so.
bool HasVisibleSubfolder(const std::filesystem::path& folder, const std::function<bool()>& stopped);

// Whether the entry `entry` of the open folder `folder` is a folder (a link to one included). A
// library folder holds tens of thousands of files: the type the listing gives tells them apart, and
// only a link or an entry of unknown type is looked at on its own.
bool IsFolderEntry(DIR* folder, const dirent& entry);

} // namespace tessaly
