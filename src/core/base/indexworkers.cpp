// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/indexworkers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessaly {

unsigned WorkersFor(std::size_t count, unsigned most) {
    // hardware_concurrency may report 0, hence the floor of one. For example, 8 cores with most 4
    // and count 2 gives 2 workers.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = std::min(cores, std::max(1u, most));
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(workers, count)));
}

std::size_t RunIndexesOnWorkers(std::size_t count, unsigned workers,
                                const std::function<void(std::size_t, unsigned)>& work,
                                const std::function<bool()>& stop) {
    // fetch_add on `next` hands each index to exactly one thread, lowest first.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    // A flag per index, set once the piece is done: the caller is told the run of them from 0.
    const auto done = std::make_unique<std::atomic<bool>[]>(count);
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&](unsigned worker) {
        try {
            // Relaxed is enough here, since the flag only needs to be seen eventually.
            while (!stopped.load(std::memory_order_relaxed)) {
                if (stop()) {
                    stopped = true;
                    break;
                }
                const std::size_t index = next.fetch_add(1);
                // Indexes past `count` still get drawn once the work runs out, and they simply end
                // the thread's loop.
                if (index >= count)
                    break;
                work(index, worker);
                // This release pairs with the acquire in the prefix count below.
                done[index].store(true, std::memory_order_release);
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            // When several pieces throw, the last one stored is the one thrown again.
            failure = std::current_exception();
            stopped = true;
        }
    };
    std::vector<std::thread> threads;
    // Worker numbers start at 1 because the caller's own thread is worker 0. A `workers` of 0
    // counts as 1.
    for (unsigned worker = 1; worker < std::max(1u, workers); ++worker) {
        try {
            threads.emplace_back(run, worker);
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer do the work
        }
    }
    // The caller's thread works too, so the job runs even when no thread could be started.
    run(0);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    std::size_t prefix = 0;
    // The count stops at the first index not done. For example, with count 5 and indexes 0, 1 and
    // 3 done, it returns 2.
    while (prefix < count && done[prefix].load(std::memory_order_acquire))
        ++prefix;
    return prefix;
}

} // namespace tessaly
