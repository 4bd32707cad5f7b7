// SPDX-License-Identifier: GPL-3.0-or-later
// A download of 50 symbols into a library of 50 histories, killed with SIGKILL at random moments of
// its run: every data file afterwards holds either its old or its new complete content, and a run
// that follows brings them all up to date. Half the kills come at a random time of the run, half
// right after a random one of its writes in the folder, since a moment taken by the clock seldom
// falls within a write that takes microseconds. TESSALY_CRASH_TRIALS sets the number of kills (10),
// and TESSALY_CRASH_SEED repeats the moments of a failed run.
#include "support/childprocess.h"
#include "support/fakequoteserver.h"
#include "support/folderwrites.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr int kSecurities = 50;
constexpr std::chrono::year_month_day kFirstDay{std::chrono::year(2015), std::chrono::January,
                                                std::chrono::day(2)};
constexpr std::chrono::year_month_day kLastDay{std::chrono::year(2024), std::chrono::June,
                                               std::chrono::day(28)};

// A number from the environment, or `fallback` when it is not set.
std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

// Every data file of a folder by name; the hidden ones are temporaries of the writer.
Files ReadDataFiles(const fs::path& folder) {
    Files files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("."))
            files[name] = ReadFile(entry.path());
    }
    return files;
}

// The names of the files of `left` whose content is none of `versions`, and of the files missing.
std::string FilesNotIn(const Files& left, const std::vector<const Files*>& versions) {
    std::string wrong;
    for (const auto& [name, content] : *versions.front()) {
        const auto found = left.find(name);
        bool matches = false;
        for (const Files* version : versions)
            matches = matches || (found != left.end() && found->second == version->at(name));
        if (!matches)
            wrong += " " + name + (found == left.end() ? " (missing)" : "");
    }
    for (const auto& [name, content] : left) {
        if (!versions.front()->contains(name))
            wrong += " " + name + " (unexpected)";
    }
    return wrong;
}

// The names of the hidden files of a folder, where the writer keeps its temporaries.
std::string HiddenFiles(const fs::path& folder) {
    std::string hidden;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("."))
            hidden += " " + entry.path().filename().string();
    }
    return hidden;
}

// How many files of `left` have the content they have in `version`.
std::size_t CountSame(const Files& left, const Files& version) {
    std::size_t same = 0;
    for (const auto& [name, content] : left)
        same += version.contains(name) && version.at(name) == content ? 1 : 0;
    return same;
}

class CliCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.LoadSyntheticSecurities(kSecurities, kFirstDay, kLastDay);
        ASSERT_TRUE(server_.Start());
    }

    // Starts tessaly-cli downloading every security into `folder` up to `last`; its process id.
    pid_t StartDownload(const fs::path& folder, const std::string& last) const {
        const std::string base = server_.BaseUrl();
        std::vector<std::string> arguments = {TESSALY_CLI, "download",   "--folder", folder.string(),
                                              "--from",    "2015-01-02", "--to",     last};
        for (const char* host : {"--historical-host", "--quote-host", "--currency-host"})
            arguments.insert(arguments.end(), {host, base});
        for (int index = 1; index <= kSecurities; ++index)
            arguments.push_back(SyntheticSymbol(index));
        return Spawn(arguments, {"XDG_CONFIG_HOME=" + (home_ / "config").string(),
                                 "XDG_DATA_HOME=" + (home_ / "data").string()});
    }

    // Runs a download to its end; its exit status, -1 when it did not exit.
    int Download(const fs::path& folder, const std::string& last) const {
        return WaitForExit(StartDownload(folder, last));
    }

    // Runs an update of `folder` to its end; the number of writes it made there.
    std::uint64_t CountWrites(const fs::path& folder) const {
        FolderWrites writes(folder);
        const pid_t pid = StartDownload(folder, "2024-06-28");
        const std::uint64_t count = writes.CountUntil(pid, UINT64_MAX);
        EXPECT_EQ(WaitForExit(pid), 0);
        return count;
    }

    // Starts an update of `folder` and kills it after `delay`, or after its write number `write` when
    // that is not 0, or finds it ended by then.
    bool KillAfter(const fs::path& folder, std::chrono::microseconds delay, std::uint64_t write) const {
        FolderWrites writes(folder);
        const pid_t pid = StartDownload(folder, "2024-06-28");
        if (pid < 0)
            return false;
        if (write > 0)
            writes.CountUntil(pid, write);
        else
            std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        int status = 0;
        return waitpid(pid, &status, 0) == pid;
    }

    // Copies the library with the old histories into a fresh folder.
    fs::path FreshCopy(const std::string& name) const {
        const fs::path copy = work_ / name;
        fs::remove_all(copy);
        fs::copy(work_ / "old", copy);
        return copy;
    }

    FakeQuoteServer server_;
    TempFolder home_;
    TempFolder work_;
};

TEST_F(CliCrashTest, KilledDownloadsLeaveEveryFileOldOrNew) {
    // The library before the run, and after one uninterrupted run, which also gives its duration
    // and the number of its writes.
    fs::create_directory(work_ / "old");
    ASSERT_EQ(Download(work_ / "old", "2023-12-29"), 0);
    const Files before = ReadDataFiles(work_ / "old");
    ASSERT_EQ(before.size(), std::size_t{kSecurities});
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t writes = CountWrites(FreshCopy("whole"));
    const auto duration = std::chrono::steady_clock::now() - started;
    const Files after = ReadDataFiles(work_ / "whole");
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, content] : after)
        ASSERT_NE(content, before.at(name)) << name << " got no new records";

    const std::uint64_t seed = FromEnvironment("TESSALY_CRASH_SEED", std::random_device{}());
    const std::uint64_t trials = FromEnvironment("TESSALY_CRASH_TRIALS", 10);
    SCOPED_TRACE("TESSALY_CRASH_SEED=" + std::to_string(seed) + " repeats these kill moments");
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int64_t> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
    std::uniform_int_distribution<std::uint64_t> write(1, std::max<std::uint64_t>(writes, 1));
    std::cout << "One whole run takes "
              << std::chrono::duration_cast<std::chrono::milliseconds>(duration).count() << " ms and "
              << writes << " writes; " << trials << " kills, seed " << seed << "\n";
    for (std::uint64_t trial = 1; trial <= trials; ++trial) {
        const fs::path folder = FreshCopy("trial");
        const std::chrono::microseconds delay(moment(random));
        const std::uint64_t afterWrite = trial % 2 == 0 ? write(random) : 0;
        const std::string when = afterWrite > 0 ? "after write " + std::to_string(afterWrite)
                                                : "after " + std::to_string(delay.count()) + " us";
        SCOPED_TRACE("trial " + std::to_string(trial) + ", killed " + when);
        ASSERT_TRUE(KillAfter(folder, delay, afterWrite));
        const Files left = ReadDataFiles(folder);
        EXPECT_EQ(FilesNotIn(left, {&before, &after}), "") << "neither old nor new";
        const std::string hidden = HiddenFiles(folder);
        std::cout << "Killed " << when << ": " << CountSame(left, after) << " files new"
                  << (hidden.empty() ? "" : ", temporaries" + hidden) << "\n";
        // A run that follows finishes what the killed one began.
        EXPECT_EQ(Download(folder, "2024-06-28"), 0);
        EXPECT_EQ(FilesNotIn(ReadDataFiles(folder), {&after}), "") << "not brought up to date";
        EXPECT_EQ(HiddenFiles(folder), "") << "temporaries left after a whole run";
    }
}

} // namespace
} // namespace tessaly::test
