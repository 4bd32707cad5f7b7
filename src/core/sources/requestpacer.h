// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace tessaly {

// Keeps two requests to one service at least a given time apart, so that a long run stays within the
// service's rate limit.
class RequestPacer {
public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    // `sleep` waits (a test passes one that records instead); empty for a plain sleep, which ends
    // early once `cancelled` returns true so that a Cancel never waits for the interval.
    explicit RequestPacer(std::chrono::milliseconds minInterval, Sleep sleep = {},
                          std::function<bool()> cancelled = {});

    // Waits until the next request may go out, and notes that it goes now.
    void Pace();

private:
    std::chrono::milliseconds minInterval_;
    Sleep sleep_;
    std::function<bool()> cancelled_;
    bool sent_ = false;
    std::chrono::steady_clock::time_point lastCall_{};
};

} // namespace tessaly
