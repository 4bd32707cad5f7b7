// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/requestpacer.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace tessaly {

RequestPacer::RequestPacer(std::chrono::milliseconds minInterval, Sleep sleep)
    : minInterval_(minInterval)
    , sleep_(std::move(sleep)) {}

void RequestPacer::Pace() {
    const auto now = std::chrono::steady_clock::now();
    auto next = now;
    if (sent_ && minInterval_.count() > 0) {
        const auto due = lastCall_ + minInterval_;
        if (due > now) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now) +
                              std::chrono::milliseconds(1);
            if (sleep_)
                sleep_(wait);
            else
                std::this_thread::sleep_for(wait);
            next = now + wait;
        }
    }
    sent_ = true;
    lastCall_ = std::max(next, std::chrono::steady_clock::now());
}

} // namespace tessaly
