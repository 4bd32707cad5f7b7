// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/indexworkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace tessaly {
namespace {

TEST(IndexWorkersTest, EveryIndexOnceEachWorkerWithItsOwnState) {
    constexpr std::size_t kCount = 5000;
    constexpr unsigned kWorkers = 4;
    // Atomic counters, because workers run at the same time and each index must be seen exactly
    // once.
    std::vector<std::atomic<int>> calls(kCount);
    std::vector<std::size_t> perWorker(kWorkers); // touched only by its own worker
    // The callback gets the index and the worker number, which stays below kWorkers, so perWorker
    // needs no lock.
    const std::size_t done = RunIndexesOnWorkers(kCount, kWorkers, [&](std::size_t index, unsigned worker) {
        ++calls[index];
        ++perWorker[worker];
    });
    EXPECT_EQ(done, kCount);
    for (std::size_t i = 0; i < kCount; ++i)
        ASSERT_EQ(calls[i], 1) << i;
    std::size_t sum = 0;
    for (const std::size_t count : perWorker)
        sum += count;
    // The counts of all workers add up to kCount, so no call went uncounted or was counted twice.
    EXPECT_EQ(sum, kCount);
}

TEST(IndexWorkersTest, AStopLeavesTheRestUntakenAndTellsTheRunDoneFromTheFirst) {
    constexpr std::size_t kCount = 1000;
    std::vector<std::atomic<bool>> called(kCount);
    std::atomic<int> taken{0};
    const std::size_t done = RunIndexesOnWorkers(
        kCount, 3,
        [&](std::size_t index, unsigned) {
            called[index] = true;
            ++taken;
        },
        [&] { return taken >= 100; });
    EXPECT_GE(taken, 100);
    EXPECT_LT(taken, 110); // each worker takes at most one more after the stop
    // done counts only the unbroken run of indexes from 0, so it can be less than taken when a
    // piece later in the order finished before an earlier one.
    EXPECT_LE(done, static_cast<std::size_t>(taken.load()));
    for (std::size_t i = 0; i < done; ++i)
        ASSERT_TRUE(called[i]) << i;
}

TEST(IndexWorkersTest, AnExceptionOfAPieceReachesTheCaller) {
    // The exception thrown in a worker for index 37 is thrown again from RunIndexesOnWorkers in
    // the calling thread.
    EXPECT_THROW(RunIndexesOnWorkers(100, 2,
                                     [](std::size_t index, unsigned) {
                                         if (index == 37)
                                             throw std::runtime_error("piece 37");
                                     }),
                 std::runtime_error);
}

} // namespace
} // namespace tessaly
