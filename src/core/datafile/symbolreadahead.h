// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/securityfiles.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tessaly {

// Reads the data files of the symbols a conversion comes to next on worker threads while it writes
// the ones before, so turning text into values or lines, the bulk of the work, is spread over the
// cores. The conversion still takes the results one symbol at a time and in its own order: whatever
// it does with them (messages, questions, file numbers) stays in that order. Only a few files are
// read ahead, so the memory held does not grow with the number of symbols.
//
// `Result` is what `read` makes of one symbol's data file; `read` runs on the workers, and on the taker's
// thread for a file not read ahead, so it must not touch anything the taker changes.
template <typename Result>
class SymbolReadAhead {
public:
    using Reader = std::function<Result(std::string_view symbol, const std::filesystem::path& source)>;
    // Who finds a symbol's data file: the read-ahead, which hands `read` the file, or `read` itself,
    // which is handed the data folder (Take is then asked with the folder too) and saves the look-up
    // of a file it opens anyway.
    enum class Finder { ReadAhead, Reader };

    // With `helpsWhileWaiting` the taker reads files expected later while it waits for one being read.
    SymbolReadAhead(Reader read, unsigned workers, bool helpsWhileWaiting = false,
                    Finder finder = Finder::ReadAhead)
        : read_(std::move(read))
        , helpsWhileWaiting_(helpsWhileWaiting)
        , finder_(finder) {
        workers = std::max(1u, workers);
        // One file more than the workers, so each finds the next waiting as it finishes one.
        depth_ = workers + 1;
        for (unsigned i = 0; i < workers; ++i)
            workers_.emplace_back([this] { Work(); });
    }

    // Drops what was read ahead and not taken, and waits for the files being read.
    ~SymbolReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            // A task being read (dropped already or not) is its worker's to erase.
            std::erase_if(tasks_, [](const Task& task) {
                return task.state == State::Waiting || task.state == State::Done;
            });
            for (Task& task : tasks_)
                task.state = State::Dropped;
        }
        waiting_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
    }

    SymbolReadAhead(const SymbolReadAhead&) = delete;
    SymbolReadAhead& operator=(const SymbolReadAhead&) = delete;

    // Starts reading the data files of `symbols` in `dataFolder`, those not started already.
    void Expect(std::span<const std::string> symbols, const std::filesystem::path& dataFolder) {
        std::size_t added = 0;
        {
            const std::lock_guard lock(mutex_);
            for (const std::string& symbol : symbols) {
                const bool started = std::any_of(tasks_.begin(), tasks_.end(), [&](const Task& task) {
                    return task.state != State::Dropped && task.symbol == symbol &&
                           task.dataFolder == dataFolder;
                });
                if (!started) {
                    tasks_.push_back({symbol, dataFolder, State::Waiting, std::nullopt, {}});
                    ++added;
                }
            }
        }
        // A worker is woken for each new file only: most calls find the files started already.
        for (; added > 0; --added)
            waiting_.notify_one();
    }

    // What `read` makes of `source`, the data file of `symbol`: as read ahead (waiting for a read
    // under way), or read now. Read-aheads of symbols expected before it were not wanted and are
    // dropped.
    Result Take(std::string_view symbol, const std::filesystem::path& source) {
        std::optional<Result> taken;
        {
            std::unique_lock lock(mutex_);
            const auto match = std::find_if(tasks_.begin(), tasks_.end(), [&](const Task& task) {
                return task.state != State::Dropped && task.symbol == symbol;
            });
            // Whatever was expected before the symbol taken was passed over by the conversion.
            for (auto task = tasks_.begin(); match != tasks_.end() && task != match;) {
                if (task->state == State::Reading || task->state == State::Dropped) {
                    task->state = State::Dropped;
                    ++task;
                } else {
                    task = tasks_.erase(task);
                }
            }
            if (match != tasks_.end()) {
                HelpWhileReading(lock, match);
                changed_.wait(lock, [&] { return match->state != State::Reading; });
                if (match->state == State::Done && match->source == source)
                    taken = std::move(match->result);
                tasks_.erase(match);
            }
        }
        return taken ? std::move(*taken) : read_(symbol, source);
    }

    // How many files are read ahead of the one being taken.
    std::size_t Depth() const { return depth_; }

private:
    enum class State { Waiting, Reading, Done, Dropped };
    struct Task {
        std::string symbol;
        std::filesystem::path dataFolder;
        State state = State::Waiting;
        std::optional<std::filesystem::path> source;
        Result result;
    };

    void Work() {
        std::unique_lock lock(mutex_);
        while (true) {
            auto task = tasks_.end();
            waiting_.wait(lock, [&] {
                task = std::find_if(tasks_.begin(), tasks_.end(),
                                    [](const Task& t) { return t.state == State::Waiting; });
                return stopping_ || task != tasks_.end();
            });
            if (stopping_)
                return;
            task->state = State::Reading;
            lock.unlock();
            Read(*task);
            lock.lock();
            if (task->state == State::Dropped)
                tasks_.erase(task);
            else
                task->state = State::Done;
            changed_.notify_all();
        }
    }

    // While a worker reads the file taken, the taker reads files expected after it that no worker has
    // started, rather than wait: the cores a conversion leaves idle while it waits are used. Only
    // the taker drops tasks, so none it reads can be dropped meanwhile.
    void HelpWhileReading(std::unique_lock<std::mutex>& lock, typename std::list<Task>::iterator match) {
        while (helpsWhileWaiting_ && match->state == State::Reading) {
            const auto waiting = std::find_if(std::next(match), tasks_.end(),
                                              [](const Task& task) { return task.state == State::Waiting; });
            if (waiting == tasks_.end())
                return;
            waiting->state = State::Reading;
            lock.unlock();
            Read(*waiting);
            lock.lock();
            waiting->state = State::Done;
            changed_.notify_all();
        }
    }

    // Runs on a worker without the lock: only the worker that set the task Reading touches it then.
    void Read(Task& task) const {
        try {
            task.source = finder_ == Finder::Reader ? std::optional(task.dataFolder)
                                                    : FindSecurityFile(task.dataFolder, task.symbol);
            if (task.source)
                task.result = read_(task.symbol, *task.source);
        } catch (...) {
            // Out of memory, say: the taker reads the file itself when it comes to it.
            task.source.reset();
        }
    }

    const Reader read_;
    const bool helpsWhileWaiting_;
    const Finder finder_;
    std::size_t depth_ = 0;
    std::mutex mutex_;
    // Told when a read is done (the taker waits for it) and when a file waits to be read (the
    // workers wait for one), so neither wakes the other for nothing.
    std::condition_variable changed_;
    std::condition_variable waiting_;
    // In the order they were expected; a dropped task that is still being read stays until its
    // worker is done with it.
    std::list<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace tessaly
