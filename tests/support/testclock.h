// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tessaly::test {

// A clock that says what it is told. Not thread-safe to change while others read it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::chrono::year_month_day today, std::int64_t nowSeconds = 0)
        : today_(today)
        , now_(nowSeconds) {}

    std::chrono::year_month_day Today() const override { return today_; }
    std::int64_t NowSeconds() const override { return now_; }

    void Advance(std::int64_t seconds) { now_ += seconds; }

    // Puts `clock` in the place of the process-wide clock (nullptr: the system clock) and returns the
    // one it replaces; only a clock's own kind may do that.
    static std::shared_ptr<const Clock> Install(std::shared_ptr<const Clock> clock) {
        return SetInstance(std::move(clock));
    }

private:
    std::chrono::year_month_day today_;
    std::int64_t now_;
};

// Installs a clock for the lifetime of the object and restores the previous one afterwards.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<const Clock> clock)
        : previous_(FixedClock::Install(std::move(clock))) {}
    ~ScopedClock() { FixedClock::Install(std::move(previous_)); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<const Clock> previous_;
};

} // namespace tessaly::test
