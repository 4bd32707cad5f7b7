// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

namespace tessaly {

// What a quote source needs from the run that uses it, besides the network.
struct SourceHooks {
    // Takes a note for the log, such as a time zone the system does not know; the command line
    // prints it to stderr, the window to its log.
    std::function<void(std::string_view)> log{};
    // True once the run is being stopped; a request under way is then given up as Cancelled.
    std::function<bool()> cancelled{};
    // Waits between two paced requests; empty for a plain sleep.
    std::function<void(std::chrono::milliseconds)> sleep{};
};

} // namespace tessaly
