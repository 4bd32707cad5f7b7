// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessaly {

// Moves `file` to the desktop's trash, whence the file manager can bring it back. Returns why the
// file stays where it is, or nothing once it is in the trash.
std::optional<std::string> MoveFileToTrash(const std::filesystem::path& file);

} // namespace tessaly
