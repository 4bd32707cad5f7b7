// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/sourcereadahead.h"

#include "core/datafile/recordreader.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/textfile.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/plainrecord.h"

#include <algorithm>

namespace tessaly {

namespace {

// One worker beside the conversion's own thread on two cores; a few more on a larger machine, where
// writing the MetaStock files in order soon becomes the bound anyway.
constexpr unsigned kMostWorkers = 3;

unsigned WorkerCount() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return std::min(cores - 1, kMostWorkers);
}

} // namespace

SourceRecords ReadSourceRecords(const std::filesystem::path& source, std::chrono::year currentYear) {
    SourceRecords read;
    TextFile file;
    if (!file.Open(source))
        return read;
    read.opened = true;
    // Room for the records of lines of the usual length, so the records are not copied as they grow;
    // a file of other bytes gets no more than the room of a long history.
    constexpr std::uint64_t kUsualLineLength = 40;
    constexpr std::uint64_t kMostReserved = 100000;
    read.records.reserve(static_cast<std::size_t>(std::min(file.Size() / kUsualLineLength, kMostReserved)));
    RecordReader reader(file);
    std::string_view line;
    RecordLine fields;
    while (reader.NextLine(line)) {
        if (const auto plain = ConvertPlainLine(line, currentYear)) {
            read.records.push_back(*plain);
        } else if (reader.Judge(line, fields)) {
            if (const auto record = ConvertRecord(fields, currentYear))
                read.records.push_back(*record);
            else
                ++read.unreadable;
        }
    }
    read.unreadable += static_cast<int>(reader.UnreadableLines());
    return read;
}

SourceReadAhead::SourceReadAhead(std::chrono::year currentYear)
    : currentYear_(currentYear) {
    const unsigned workers = WorkerCount();
    // One file more than the workers, so each finds the next waiting as it finishes one.
    depth_ = workers + 1;
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this] { Work(); });
}

SourceReadAhead::~SourceReadAhead() {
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
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void SourceReadAhead::Expect(std::span<const std::string> symbols, const std::filesystem::path& dataFolder) {
    {
        const std::lock_guard lock(mutex_);
        for (const std::string& symbol : symbols) {
            const bool started = std::any_of(tasks_.begin(), tasks_.end(), [&](const Task& task) {
                return task.state != State::Dropped && task.symbol == symbol && task.dataFolder == dataFolder;
            });
            if (!started)
                tasks_.push_back({symbol, dataFolder, State::Waiting, std::nullopt, {}});
        }
    }
    changed_.notify_all();
}

SourceRecords SourceReadAhead::Take(std::string_view symbol, const std::filesystem::path& source) {
    std::optional<SourceRecords> taken;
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
            changed_.wait(lock, [&] { return match->state != State::Reading; });
            if (match->state == State::Done && match->source == source)
                taken = std::move(match->result);
            tasks_.erase(match);
        }
    }
    return taken ? std::move(*taken) : ReadSourceRecords(source, currentYear_);
}

void SourceReadAhead::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        auto task = tasks_.end();
        changed_.wait(lock, [&] {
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

// Runs on a worker without the lock: only the worker that set the task Reading touches it then.
void SourceReadAhead::Read(Task& task) const {
    try {
        task.source = FindSecurityFile(task.dataFolder, task.symbol);
        if (task.source)
            task.result = ReadSourceRecords(*task.source, currentYear_);
    } catch (...) {
        // Out of memory, say: the conversion reads the file itself when it comes to it.
        task.source.reset();
    }
}

} // namespace tessaly
