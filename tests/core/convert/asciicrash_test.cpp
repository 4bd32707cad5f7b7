// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/asciiconverter.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr int kSecurities = 500;
// Every tenth security has no output before the run, so "not there yet" is one of its states.
constexpr int kNewEvery = 10;

// The number of trials: TESSALY_CRASH_TRIALS, 10 when unset (make check runs 10, make check-crash more).
int Trials() {
    const char* text = std::getenv("TESSALY_CRASH_TRIALS");
    const int trials = text ? std::atoi(text) : 0;
    return trials > 0 ? trials : 10;
}

std::string Symbol(int i) {
    return "S" + std::to_string(i);
}

// A small history; the newer one reaches further back, corrects a day in the middle and adds one.
std::string History(int security, bool newer) {
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    const int first = newer ? 1 : 3;
    const int last = newer ? 24 : 23;
    for (int day = first; day <= last; ++day) {
        const int price = 10 + security % 50 + day + (newer && day == 12 ? 100 : 0);
        const std::string p = std::to_string(price);
        text += "\r\n" + std::to_string(day) + "-Mar-05," + p + "," + p + ".5," + p + ",";
        text += p + ".25," + std::to_string(1000 * day) + "," + p + ".25";
    }
    return text;
}

// Reads every output of a folder: its name and content, temporary files left out.
std::map<std::string, std::string> Outputs(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() != '.')
            files[name] = test::ReadFile(entry.path());
    }
    return files;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to);
}

// A run of the ASCII conversion in a child process, killed with SIGKILL at random moments: each
// output must then be its old or its new version, whole, never a mix or a part, and the next run
// completes them and leaves no temporary file behind.
class AsciiCrashTest : public testing::TestWithParam<int> {
protected:
    AsciiCrashTest() {
        for (const fs::path& where : {oldData, newData, before, after})
            fs::create_directory(where);
        for (int i = 0; i < kSecurities; ++i) {
            symbols.push_back(Symbol(i));
            test::WriteFile(oldData / (Symbol(i) + ".csv"), History(i, false));
            test::WriteFile(newData / (Symbol(i) + ".csv"), History(i, true));
        }
        option.singleFile = GetParam();
        option.symbol = option.singleFile;
        Convert(oldData, before);
        for (int i = 0; i < kSecurities && !option.singleFile; i += kNewEvery)
            fs::remove(before / ("S" + std::to_string(i) + ".txt"));
        const auto start = steady_clock::now();
        Convert(newData, after);
        runTime = duration_cast<microseconds>(steady_clock::now() - start);
    }

    void Convert(const fs::path& data, const fs::path& out) const {
        const ConversionReport report = RunAsciiConversion(symbols, data, out, option);
        ASSERT_TRUE(report.skipped.empty() && report.notes.empty());
    }

    // Converts the new histories over the old outputs in a child killed after `delay`; false when
    // the child ended before the kill.
    bool ConvertKilledAfter(microseconds delay, const fs::path& out) const {
        const pid_t child = ::fork();
        if (child == 0) {
            RunAsciiConversion(symbols, newData, out, option);
            ::_exit(0);
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status);
    }

    void ExpectOldOrNew(const fs::path& out, int trial) const {
        const auto old = Outputs(before);
        const auto fresh = Outputs(after);
        for (const auto& [name, content] : Outputs(out)) {
            const auto wasThere = old.find(name);
            const bool isOld = wasThere != old.end() && wasThere->second == content;
            EXPECT_TRUE(isOld || fresh.at(name) == content) << name << " in trial " << trial;
        }
        for (const auto& [name, content] : old)
            EXPECT_TRUE(fs::exists(out / name)) << name << " vanished in trial " << trial;
    }

    // A run that follows the killed one completes every output and removes the temporary files the
    // killed one left.
    void ExpectCompletedByTheNextRun(const fs::path& out, int trial) const {
        Convert(newData, out);
        EXPECT_EQ(Outputs(out), Outputs(after)) << "trial " << trial;
        for (const auto& entry : fs::directory_iterator(out))
            EXPECT_NE(entry.path().filename().string().front(), '.')
                << entry.path().filename() << " left behind in trial " << trial;
    }

    test::ScopedClock clock{std::make_shared<test::FixedClock>(year{2026} / December / 11)};
    test::TempFolder folder;
    fs::path oldData = folder / "old";
    fs::path newData = folder / "new";
    fs::path before = folder / "before";
    fs::path after = folder / "after";
    std::vector<std::string> symbols;
    ConversionOption option;
    microseconds runTime{};
};

TEST_P(AsciiCrashTest, EveryOutputIsItsOldOrItsNewVersion) {
    std::mt19937 random(std::random_device{}());
    // Moments spread over the whole run and a little past it.
    std::uniform_int_distribution<std::int64_t> moment(0, runTime.count() * 6 / 5 + 1);
    const int trials = Trials();
    int killed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const fs::path out = folder / ("trial" + std::to_string(trial));
        CopyFolder(before, out);
        const microseconds delay(moment(random));
        killed += ConvertKilledAfter(delay, out) ? 1 : 0;
        ExpectOldOrNew(out, trial);
        ExpectCompletedByTheNextRun(out, trial);
        fs::remove_all(out);
    }
    RecordProperty("killed", killed);
    std::cout << killed << " of " << trials << " runs killed during the conversion (" << runTime.count()
              << " us a run)\n";
}

INSTANTIATE_TEST_SUITE_P(Outputs, AsciiCrashTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param ? std::string("SingleFile") : std::string("FilePerSecurity");
                         });

} // namespace
} // namespace tessaly
