// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/securityrow.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaly {

// Reads the rows of many data files of one folder on a few worker threads and hands them over in
// batches, in the order of the names, as they are read. A file that cannot be opened has no row.
// Small folders are read by one worker; the reading of a large one is bound by system calls, which
// the workers spread over the cores.
class SecurityRowReader {
public:
    // Called with each batch, from one worker thread at a time; `last` is true for the final batch,
    // which may be empty.
    using BatchHandler = std::function<void(std::vector<SecurityRow>&& rows, bool last)>;

    // Starts reading at once.
    SecurityRowReader(std::filesystem::path folder, std::vector<std::string> names, bool withRecordCount,
                      BatchHandler handler);
    // Stops the workers after their current file and waits for them.
    ~SecurityRowReader();
    SecurityRowReader(const SecurityRowReader&) = delete;
    SecurityRowReader& operator=(const SecurityRowReader&) = delete;

    // Waits until every batch has been handed over.
    void Wait();

    static constexpr std::size_t kBatchSize = 64;

private:
    void Work();
    void Deliver(std::size_t batch, std::vector<SecurityRow>&& rows);

    const std::filesystem::path folder_;
    const std::vector<std::string> names_;
    const bool withRecordCount_;
    const BatchHandler handler_;
    const std::size_t batchCount_;
    std::atomic<std::size_t> nextBatch_{0};
    std::atomic<bool> stop_{false};
    std::mutex deliveryMutex_;
    // Batches read ahead of one still being read by another worker, until their turn comes.
    std::map<std::size_t, std::vector<SecurityRow>> waiting_;
    std::size_t nextToDeliver_ = 0;
    std::vector<std::thread> workers_;
};

} // namespace tessaly
