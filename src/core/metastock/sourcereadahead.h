// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/metastock/datafile.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaly {

// The records of one security data file as a MetaStock conversion reads them.
struct SourceRecords {
    bool opened = false;
    std::vector<DataRecord> records;
    // Lines without a valid date and numbers, left out of `records`.
    int unreadable = 0;
};

// The records of the data file `source`; lines without a valid date and numbers are counted, not
// read. `currentYear` decides the century of the two-digit years.
SourceRecords ReadSourceRecords(const std::filesystem::path& source, std::chrono::year currentYear);

// Reads the data files of the symbols a conversion comes to next on worker threads while it writes
// the ones before, so turning text into values, the bulk of the work, is spread over the cores.
// The conversion still takes the records one symbol at a time and in its own order: whatever it
// does with them (messages, file numbers, master entries) stays in that order. Only a few files are
// read ahead, so the memory held does not grow with the number of symbols.
class SourceReadAhead {
public:
    explicit SourceReadAhead(std::chrono::year currentYear);
    // Drops what was read ahead and not taken, and waits for the files being read.
    ~SourceReadAhead();
    SourceReadAhead(const SourceReadAhead&) = delete;
    SourceReadAhead& operator=(const SourceReadAhead&) = delete;

    // Starts reading the data files of `symbols` in `dataFolder`, those not started already.
    void Expect(std::span<const std::string> symbols, const std::filesystem::path& dataFolder);
    // The records of `source`, the data file of `symbol`: as read ahead (waiting for a read under
    // way), or read now. Read-aheads of symbols expected before it were not wanted and are dropped.
    SourceRecords Take(std::string_view symbol, const std::filesystem::path& source);

    // How many files are read ahead of the one being taken.
    std::size_t Depth() const { return depth_; }

private:
    enum class State { Waiting, Reading, Done, Dropped };
    struct Task {
        std::string symbol;
        std::filesystem::path dataFolder;
        State state = State::Waiting;
        std::optional<std::filesystem::path> source;
        SourceRecords result;
    };

    void Work();
    void Read(Task& task) const;

    const std::chrono::year currentYear_;
    std::size_t depth_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    // In the order they were expected; a dropped task that is still being read stays until its
    // worker is done with it.
    std::list<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace tessaly
