// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tessaly {

// The reason a file operation failed with `error` (an errno value), in the words the messages use:
// "disk full", "permission denied", "no such folder", ...
std::string ErrorReason(int error);

} // namespace tessaly
