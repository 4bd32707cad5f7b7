// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/requestpacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// A long interval between two requests is slept by the pacer itself; a cancel ends that sleep at
// once instead of after the interval.
TEST(RequestPacerTest, CancelEndsTheWaitBetweenTwoRequests) {
    std::atomic<bool> cancelled{false};
    RequestPacer pacer(30s, {}, [&cancelled] { return cancelled.load(); });
    pacer.Pace();
    cancelled = true;
    const auto started = std::chrono::steady_clock::now();
    pacer.Pace();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST(RequestPacerTest, KeepsTheIntervalWhileNotCancelled) {
    RequestPacer pacer(60ms, {}, [] { return false; });
    pacer.Pace();
    const auto started = std::chrono::steady_clock::now();
    pacer.Pace();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 60ms);
}

} // namespace
} // namespace tessaly
