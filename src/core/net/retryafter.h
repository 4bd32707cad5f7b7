// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tessaly {

// The wait a Retry-After header asks for: whole seconds ("120") or an HTTP date ("Wed, 21 Oct 2015
// 07:28:00 GMT"), counted from `now`. A date in the past asks for no wait; a value that is neither
// is nullopt.
std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value,
                                                    std::chrono::system_clock::time_point now);

} // namespace tessaly
