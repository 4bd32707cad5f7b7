// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/securityrowreader.h"

#include <algorithm>

namespace tessaly {

namespace {

// Enough to keep two cores busy with the reads' system calls, and a few more waiting on a cold disk.
constexpr unsigned kMostWorkers = 4;

// hardware_concurrency may return 0, so at least 2 cores are assumed; for example, 3 batches give
// 3 workers, 100 batches give 4, and 1 batch gives 1.
unsigned WorkerCount(std::size_t batches) {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({batches, cores, kMostWorkers}));
}

} // namespace

SecurityRowReader::SecurityRowReader(std::filesystem::path folder, std::vector<std::string> names,
                                     bool withRecordCount, BatchHandler handler)
    : folder_(std::move(folder))
    , names_(std::move(names))
    , withRecordCount_(withRecordCount)
    , handler_(std::move(handler))
    , batchCount_((names_.size() + kBatchSize - 1) / kBatchSize) {
    // With no names, the handler is called once, on the constructor's own thread, with an empty
    // last batch, and no worker is started.
    if (batchCount_ == 0) {
        handler_({}, true);
        return;
    }
    const unsigned workers = WorkerCount(batchCount_);
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this] { Work(); });
}

SecurityRowReader::~SecurityRowReader() {
    // Set before joining, so each worker quits after its current file and Deliver hands nothing
    // more to the handler.
    stop_ = true;
    Wait();
}

void SecurityRowReader::Wait() {
    // The joinable test lets Wait run again from the destructor after a caller has already waited.
    for (std::thread& worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
}

void SecurityRowReader::Work() {
    // The atomic increment gives each batch number to exactly one worker; numbers at or past
    // batchCount_ end the worker.
    for (std::size_t batch = nextBatch_++; batch < batchCount_ && !stop_; batch = nextBatch_++) {
        const std::size_t end = std::min(names_.size(), (batch + 1) * kBatchSize);
        std::vector<SecurityRow> rows;
        rows.reserve(end - batch * kBatchSize);
        for (std::size_t i = batch * kBatchSize; i < end && !stop_; ++i) {
            if (auto row = ReadSecurityRow(folder_ / names_[i], withRecordCount_))
                rows.push_back(std::move(*row));
        }
        // A batch whose files all failed is delivered empty, so later batches are not held back
        // and the last flag still arrives.
        Deliver(batch, std::move(rows));
    }
}

// Hands over the batches that are next in order, this one and those read ahead of it.
void SecurityRowReader::Deliver(std::size_t batch, std::vector<SecurityRow>&& rows) {
    // Taking this lock around the handler is what keeps its calls to one thread at a time.
    const std::lock_guard lock(deliveryMutex_);
    if (stop_)
        return;
    waiting_.emplace(batch, std::move(rows));
    // If batches 1 and 2 are waiting when batch 0 arrives, the loop hands over 0, 1 and 2 in a
    // row, then stops at 3.
    for (auto next = waiting_.find(nextToDeliver_); next != waiting_.end();
         next = waiting_.find(nextToDeliver_)) {
        // Incremented before the call, so nextToDeliver_ == batchCount_ is true exactly for the
        // final batch.
        ++nextToDeliver_;
        handler_(std::move(next->second), nextToDeliver_ == batchCount_);
        waiting_.erase(next);
    }
}

} // namespace tessaly
