// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/clock.h"

#include <ctime>
#include <mutex>
#include <utility>

namespace tessaly {

namespace {

// Serializes reading the installed pointer against SetInstance swapping it.
std::mutex clockMutex;

std::shared_ptr<const Clock>& CurrentClock() {
    // A function-local static, so the system clock exists on first use whatever the order of
    // static initialization.
    static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace

const Clock& Clock::Instance() {
    // The installed clock lives until it is replaced; callers use it within one operation.
    std::lock_guard lock(clockMutex);
    // The lock covers only reading the pointer. The returned reference holds no share of the
    // clock, so a later SetInstance can end its life.
    return *CurrentClock();
}

std::shared_ptr<const Clock> Clock::SetInstance(std::shared_ptr<const Clock> clock) {
    if (!clock)
        clock = std::make_shared<SystemClock>();
    std::lock_guard lock(clockMutex);
    // The replaced clock is handed back so that a caller can put it back afterwards.
    return std::exchange(CurrentClock(), std::move(clock));
}

std::chrono::year_month_day SystemClock::Today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the reentrant form. tm_year counts from 1900 and tm_mon from 0, hence the
    // +1900 and +1 below.
    localtime_r(&now, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::int64_t SystemClock::NowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace tessaly
