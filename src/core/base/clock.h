// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace tessaly {

// The source of "now" and "today". End-of-day logic lives on today's date, so the whole core asks the
// process-wide instance; only another kind of clock (the tests' fixed one) may take its place.
class Clock {
public:
    virtual ~Clock() = default;

    // The local calendar date.
    virtual std::chrono::year_month_day Today() const = 0;
    // Seconds since the epoch; only differences of it are used.
    virtual std::int64_t NowSeconds() const = 0;

    static const Clock& Instance();

protected:
    // Replaces the process-wide clock (nullptr: the system clock) and returns the one it replaces.
    static std::shared_ptr<const Clock> SetInstance(std::shared_ptr<const Clock> clock);
};

class SystemClock final : public Clock {
public:
    std::chrono::year_month_day Today() const override;
    std::int64_t NowSeconds() const override;
};

} // namespace tessaly
