// SPDX-License-Identifier: GPL-3.0-or-later
// A MetaStock conversion of 500 files killed with SIGKILL at random moments: afterwards every security
// is its old or its new complete version in a folder a strict reader reads, and a re-run completes it.
// TESSALY_CRASH_TRIALS sets the number of kills (10 unless given; make check-crash runs 100).
#include "support/strictmetastockreader.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessaly {
namespace {

using Securities = std::map<std::string, std::vector<DataRecord>>;

constexpr int kOldFiles = 450;
constexpr int kNewFiles = 500;

std::string Symbol(int i) {
    return "S" + std::to_string(1000 + i);
}

// Three days of each security; the new version appends two days to every third, corrects the middle
// day of the next (a rewrite) and leaves the third as it was.
std::string Source(int i, bool newVersion) {
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    const int days = newVersion && i % 3 == 0 ? 5 : 3;
    for (int day = 1; day <= days; ++day) {
        const bool corrected = newVersion && i % 3 == 1 && day == 2;
        const std::string price = std::to_string(i % 97 + day + (corrected ? 50 : 0));
        text += "\r\n" + std::to_string(day) + "-Mar-05," + price + "," + price + "," + price + "," + price +
                ",1000," + price;
    }
    return text;
}

int TrialCount() {
    const char* text = std::getenv("TESSALY_CRASH_TRIALS");
    return text ? std::max(1, std::atoi(text)) : 10;
}

// Runs convert-metastock over the first `files` symbols; with a delay, kills it with SIGKILL after
// that long (when it has not ended before). Returns the exit status, or -1 when killed.
int Convert(const std::filesystem::path& data, const std::filesystem::path& out, int files,
            std::optional<std::chrono::microseconds> killAfter = std::nullopt) {
    std::vector<std::string> arguments = {TESSALY_CLI, "convert-metastock", "--folder", data.string(),
                                          "--out",     out.string()};
    for (int i = 0; i < files; ++i)
        arguments.push_back(Symbol(i));
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stderr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (killAfter) {
        std::this_thread::sleep_for(*killAfter);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Securities ReadFolder(const std::filesystem::path& folder, bool datesAgree, std::string& problem) {
    return test::ReadStrictly(folder, problem, datesAgree);
}

TEST(MetaStockCrashTest, KilledConversionLeavesEverySecurityOldOrNew) {
    const test::TempFolder work;
    const std::filesystem::path data = work / "data";
    std::filesystem::create_directories(data);
    for (int i = 0; i < kOldFiles; ++i)
        test::WriteFile(data / (Symbol(i) + ".csv"), Source(i, false));
    const std::filesystem::path old = work / "old";
    ASSERT_EQ(Convert(data, old, kOldFiles), 0);
    for (int i = 0; i < kNewFiles; ++i)
        test::WriteFile(data / (Symbol(i) + ".csv"), Source(i, true));
    const std::filesystem::path complete = work / "new";
    std::filesystem::copy(old, complete);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Convert(data, complete, kNewFiles), 0);
    const auto runTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    std::string problem;
    const Securities before = ReadFolder(old, true, problem);
    ASSERT_EQ(problem, "");
    const Securities after = ReadFolder(complete, true, problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(after.size(), static_cast<std::size_t>(kNewFiles));

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> moment(0, runTime.count());
    for (int trial = 0; trial < TrialCount(); ++trial) {
        const std::filesystem::path folder = work / ("trial" + std::to_string(trial));
        std::filesystem::copy(old, folder);
        const std::chrono::microseconds delay(moment(random));
        Convert(data, folder, kNewFiles, delay);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after " + std::to_string(delay.count()) +
                     " us");

        // Master dates may lag behind a data file the run replaced just before it was killed.
        const Securities killed = ReadFolder(folder, false, problem);
        ASSERT_EQ(problem, "");
        for (const auto& [symbol, records] : killed) {
            const auto oldVersion = before.find(symbol);
            const bool isOld = oldVersion != before.end() && oldVersion->second == records;
            EXPECT_TRUE(isOld || after.at(symbol) == records) << symbol;
        }
        EXPECT_GE(killed.size(), before.size());

        ASSERT_EQ(Convert(data, folder, kNewFiles), 0);
        EXPECT_EQ(ReadFolder(folder, true, problem), after);
        ASSERT_EQ(problem, "");
        // The record a whole run leaves for the next one is no temporary file.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name[0] != '.' || name == ".tessaly-run") << "left behind: " << name;
        }
        std::filesystem::remove_all(folder);
    }
}

// The names of the files in `folder`.
std::set<std::string> FileNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A first conversion, into a folder that does not exist yet, killed at random moments: afterwards there
// is no folder or one a strict reader reads, and a re-run completes it, numbered from F1 with no data
// file left over.
TEST(MetaStockCrashTest, KilledFirstConversionLeavesAWholeFolderOrNone) {
    const test::TempFolder work;
    const std::filesystem::path data = work / "data";
    std::filesystem::create_directories(data);
    for (int i = 0; i < kNewFiles; ++i)
        test::WriteFile(data / (Symbol(i) + ".csv"), Source(i, true));
    const std::filesystem::path complete = work / "complete";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Convert(data, complete, kNewFiles), 0);
    const auto runTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::string problem;
    const Securities after = ReadFolder(complete, true, problem);
    ASSERT_EQ(problem, "");
    const std::set<std::string> files = FileNames(complete);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> moment(0, runTime.count());
    for (int trial = 0; trial < TrialCount(); ++trial) {
        const std::string name = "first" + std::to_string(trial);
        const std::filesystem::path folder = work / name;
        const std::chrono::microseconds delay(moment(random));
        Convert(data, folder, kNewFiles, delay);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after " + std::to_string(delay.count()) +
                     " us");

        if (std::filesystem::exists(folder)) {
            const Securities killed = ReadFolder(folder, false, problem);
            ASSERT_EQ(problem, "");
            for (const auto& [symbol, records] : killed)
                EXPECT_EQ(after.at(symbol), records) << symbol;
        }
        ASSERT_EQ(Convert(data, folder, kNewFiles), 0);
        EXPECT_EQ(ReadFolder(folder, true, problem), after);
        ASSERT_EQ(problem, "");
        // The re-run may leave its record for the next run beside the folder's files.
        std::set<std::string> names = FileNames(folder);
        names.erase(".tessaly-run");
        EXPECT_EQ(names, files);
        for (const std::string& left : FileNames(work.Path()))
            EXPECT_FALSE(left.starts_with("." + name)) << "left behind: " << left;
        std::filesystem::remove_all(folder);
    }
}

} // namespace
} // namespace tessaly
