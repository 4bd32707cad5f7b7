// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/errorreason.h"

#include <cctype>
#include <cerrno>
#include <system_error>

namespace tessaly {

// The common errno values get fixed short words. Any other falls back to the standard library's
// message with its first letter lowered, so it reads inside a sentence after a colon.
std::string ErrorReason(int error) {
    switch (error) {
    case ENOSPC:
        return "disk full";
    case EDQUOT:
        return "disk quota exceeded";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "read-only file system";
    case ENOENT:
        return "no such file or folder";
    case EISDIR:
        return "a folder is in the way";
    default:
        break;
    }
    std::string text = std::generic_category().message(error);
    // Guards against an empty message before touching its first character.
    if (!text.empty())
        text.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
    return text;
}

} // namespace tessaly
