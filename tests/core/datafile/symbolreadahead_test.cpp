// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/symbolreadahead.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaly {
namespace {

// What a read saw: the file's name and the thread it ran on.
struct Reading {
    std::string name;
    std::thread::id thread;
};

// A taker that waits for a file a worker is reading reads the files expected after it itself; the
// worker's file is held back until the taker has read the next one, so the order is certain.
TEST(SymbolReadAheadTest, TheTakerReadsTheNextFilesWhileAWorkerReadsTheOneTaken) {
    test::TempFolder data;
    for (const char* name : {"A.csv", "B.csv", "C.csv"})
        data.Write(name, "Date,Open,High,Low,Close,Volume\r\n");
    std::mutex mutex;
    std::condition_variable changed;
    bool workerStarted = false;
    bool nextRead = false;
    const auto read = [&](std::string_view symbol, const std::filesystem::path&) {
        std::unique_lock lock(mutex);
        if (symbol == "A") {
            workerStarted = true;
            changed.notify_all();
            // Only a taker that does not help leaves this to the time limit, and fails below.
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return nextRead; });
        } else {
            nextRead = true;
            changed.notify_all();
        }
        return Reading{std::string(symbol), std::this_thread::get_id()};
    };
    SymbolReadAhead<Reading> readAhead(read, 1, true);
    const std::vector<std::string> symbols = {"A", "B", "C"};
    readAhead.Expect(std::span(symbols).first(2), data.Path());
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return workerStarted; });
    }
    const Reading a = readAhead.Take("A", data / "A.csv");
    EXPECT_EQ(a.name, "A");
    EXPECT_NE(a.thread, std::this_thread::get_id());
    const Reading b = readAhead.Take("B", data / "B.csv");
    EXPECT_EQ(b.name, "B");
    EXPECT_EQ(b.thread, std::this_thread::get_id());
    EXPECT_EQ(readAhead.Take("C", data / "C.csv").name, "C");
}

// A reader that finds the data files itself is handed the data folder, on a worker, even for a
// symbol whose file the read-ahead would not find under its name.
TEST(SymbolReadAheadTest, AReaderThatFindsTheFilesIsHandedTheFolder) {
    test::TempFolder data;
    data.Write("a.csv", "Date,Open,High,Low,Close,Volume\r\n");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> read;
    const auto reader = [&](std::string_view symbol, const std::filesystem::path& folder) {
        const std::lock_guard lock(mutex);
        read.emplace_back(symbol);
        changed.notify_all();
        return Reading{folder.string(), std::this_thread::get_id()};
    };
    using ReadAhead = SymbolReadAhead<Reading>;
    ReadAhead readAhead(reader, 1, false, ReadAhead::Finder::Reader);
    const std::vector<std::string> symbols = {"A", "NONE"};
    readAhead.Expect(symbols, data.Path());
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return read.size() == symbols.size(); });
    }
    for (const std::string& symbol : symbols) {
        const Reading taken = readAhead.Take(symbol, data.Path());
        EXPECT_EQ(taken.name, data.Path().string());
        EXPECT_NE(taken.thread, std::this_thread::get_id());
    }
}

} // namespace
} // namespace tessaly
