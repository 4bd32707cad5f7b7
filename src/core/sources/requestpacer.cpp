// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/requestpacer.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace tessaly {

namespace {

// How often a plain sleep looks whether the run is being cancelled.
constexpr std::chrono::milliseconds kCancelCheck{50};

} // namespace

RequestPacer::RequestPacer(std::chrono::milliseconds minInterval, Sleep sleep,
                           std::function<bool()> cancelled)
    : minInterval_(minInterval)
    , sleep_(std::move(sleep))
    , cancelled_(std::move(cancelled)) {}

void RequestPacer::Pace() {
    const auto now = std::chrono::steady_clock::now();
    auto next = now;
    // The first call never waits, and a zero or negative interval turns pacing off.
    if (sent_ && minInterval_.count() > 0) {
        const auto due = lastCall_ + minInterval_;
        if (due > now) {
            // The extra millisecond makes up for duration_cast truncating toward zero, so the wait
            // never ends just before the due time.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now) +
                              std::chrono::milliseconds(1);
            if (sleep_) {
                sleep_(wait);
            } else {
                const auto until = now + wait;
                // Sleeps in slices of at most kCancelCheck and leaves as soon as `cancelled_`
                // returns true or the time is up.
                while (!(cancelled_ && cancelled_()) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                        kCancelCheck, until - std::chrono::steady_clock::now()));
            }
            // The planned end is used rather than the clock, since an injected sleep that only
            // records takes no real time.
            next = now + wait;
        }
    }
    sent_ = true;
    // A plain sleep cut short by cancellation still counts as having waited until `next`, while
    // one that overran counts from when it actually ended.
    lastCall_ = std::max(next, std::chrono::steady_clock::now());
}

} // namespace tessaly
