// SPDX-License-Identifier: GPL-3.0-or-later
// convert-ascii and convert-metastock stopped with SIGINT or SIGTERM during a run over 500
// securities, each right after a random one of the run's writes in its output folder, so that the
// command is at work when the signal comes: it exits 130, every output is its old or its new version,
// whole, no temporary file is left, and a run that follows completes the rest.
// TESSALY_CRASH_TRIALS sets the number of stops (10) and TESSALY_CRASH_SEED repeats their moments.
#include "support/childprocess.h"
#include "support/folderwrites.h"
#include "support/strictmetastockreader.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Outputs = std::map<std::string, std::string>;

constexpr int kSecurities = 500;
// The securities the outputs hold before the run; the run adds the others.
constexpr int kOldSecurities = 450;
constexpr int kInterrupted = 130;

// A number from the environment, or `fallback` when it is not set.
std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

std::string Symbol(int i) {
    return "S" + std::to_string(1000 + i);
}

// A small history; the newer one reaches further back, corrects a day in the middle and adds one.
std::string History(int security, bool newer) {
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    for (int day = newer ? 1 : 3; day <= (newer ? 24 : 23); ++day) {
        const std::string p = std::to_string(10 + security % 50 + day + (newer && day == 12 ? 100 : 0));
        text += "\r\n" + std::to_string(day) + "-Mar-05," + p + "," + p + ".5," + p + "," + p + ".25," +
                std::to_string(1000 * day) + "," + p + ".25";
    }
    return text;
}

// A MetaStock security's records as one text, to compare as an ASCII file is compared.
std::string RecordsText(const std::vector<DataRecord>& records) {
    std::string text;
    for (const DataRecord& r : records) {
        for (const float value : {r.open, r.high, r.low, r.close, r.volume, r.openInterest})
            text += std::to_string(value) + ",";
        text += std::to_string(r.date) + "\n";
    }
    return text;
}

// The names of the hidden files of a folder, where the conversions keep their temporaries, but the
// record a MetaStock run leaves for the next one.
std::string HiddenFiles(const fs::path& folder) {
    std::string hidden;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name != ".tessaly-run")
            hidden += " " + entry.path().filename().string();
    }
    return hidden;
}

// The outputs of `left` that are neither their version in `before` nor the one in `after`, and those
// of `before` missing.
std::string OutputsNotOldOrNew(const Outputs& left, const Outputs& before, const Outputs& after) {
    std::string wrong;
    for (const auto& [name, content] : left) {
        const auto old = before.find(name);
        const auto fresh = after.find(name);
        if (!(old != before.end() && old->second == content) &&
            !(fresh != after.end() && fresh->second == content))
            wrong += " " + name;
    }
    for (const auto& [name, content] : before) {
        if (!left.contains(name))
            wrong += " " + name + " (missing)";
    }
    return wrong;
}

// One of the two commands, with the conversion option it runs with (NAME=VALUE for option set).
struct Command {
    const char* name;
    const char* command;
    std::vector<std::string> option;
};

void PrintTo(const Command& command, std::ostream* out) {
    *out << command.name;
}

class ConversionStopTest : public testing::TestWithParam<Command> {
protected:
    void SetUp() override {
        for (const char* version : {"old", "new"}) {
            fs::create_directories(work_ / version);
            for (int i = 0; i < kSecurities; ++i)
                WriteFile(work_ / version / (Symbol(i) + ".csv"), History(i, version[0] == 'n'));
        }
        if (!GetParam().option.empty()) {
            std::vector<std::string> set = {TESSALY_CLI, "option", "set"};
            set.insert(set.end(), GetParam().option.begin(), GetParam().option.end());
            ASSERT_EQ(WaitForExit(Spawn(set, Environment())), 0);
        }
        fs::create_directory(work_ / "before");
        ASSERT_EQ(WaitForExit(Start("old", work_ / "before", kOldSecurities)), 0);
    }

    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + (work_ / "config").string()};
    }
    bool IsMetaStock() const { return std::string_view(GetParam().command) == "convert-metastock"; }

    // Starts the command converting the first `securities` of the `version` folder into `out`.
    pid_t Start(const std::string& version, const fs::path& out, int securities = kSecurities) const {
        std::vector<std::string> arguments = {
            TESSALY_CLI, GetParam().command, "--folder", (work_ / version).string(), "--out", out.string()};
        for (int i = 0; i < securities; ++i)
            arguments.push_back(Symbol(i));
        return Spawn(arguments, Environment());
    }

    // The outputs of a folder by name: each ASCII file's content or each MetaStock security's
    // records, as a strict reader reads them.
    Outputs Read(const fs::path& folder) const {
        Outputs outputs;
        if (IsMetaStock()) {
            std::string problem;
            for (const auto& [symbol, records] : ReadStrictly(folder, problem))
                outputs[symbol] = RecordsText(records);
            EXPECT_EQ(problem, "");
            return outputs;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("."))
                outputs[name] = ReadFile(entry.path());
        }
        return outputs;
    }

    fs::path FreshCopy(const std::string& name) const {
        const fs::path copy = work_ / name;
        fs::remove_all(copy);
        fs::copy(work_ / "before", copy);
        return copy;
    }

    // Converts the new histories into `out` and sends `signal` after the run's write number `write`
    // there; the command's exit status.
    int StopAfter(const fs::path& out, std::uint64_t write, int signal) const {
        FolderWrites writes(out);
        const pid_t pid = Start("new", out);
        writes.CountUntil(pid, write);
        kill(pid, signal);
        return WaitForExit(pid);
    }

    TempFolder work_;
};

TEST_P(ConversionStopTest, StoppedRunLeavesEveryOutputOldOrNewAndNoTemporary) {
    const Outputs before = Read(work_ / "before");
    ASSERT_FALSE(before.empty());
    // One whole run gives the outputs and the number of its writes.
    const fs::path whole = FreshCopy("whole");
    FolderWrites counted(whole);
    const pid_t pid = Start("new", whole);
    const std::uint64_t writes = counted.CountUntil(pid, UINT64_MAX);
    ASSERT_EQ(WaitForExit(pid), 0);
    const Outputs after = Read(whole);

    const std::uint64_t seed = FromEnvironment("TESSALY_CRASH_SEED", std::random_device{}());
    const std::uint64_t trials = FromEnvironment("TESSALY_CRASH_TRIALS", 10);
    SCOPED_TRACE("TESSALY_CRASH_SEED=" + std::to_string(seed) + " repeats these moments");
    std::mt19937_64 random(seed);
    // Writes of the first half of the run, so that the run is still at work when the signal comes.
    std::uniform_int_distribution<std::uint64_t> write(1, std::max<std::uint64_t>(writes / 2, 1));
    int stopped = 0;
    for (std::uint64_t trial = 1; trial <= trials; ++trial) {
        const fs::path folder = FreshCopy("trial");
        const std::uint64_t afterWrite = write(random);
        const int signal = trial % 2 == 0 ? SIGINT : SIGTERM;
        SCOPED_TRACE("trial " + std::to_string(trial) + ", " + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                     " after write " + std::to_string(afterWrite) + " of " + std::to_string(writes));
        const int status = StopAfter(folder, afterWrite, signal);
        const Outputs left = Read(folder);
        // A run that ended before the signal came is whole.
        if (status == 0)
            EXPECT_EQ(left, after);
        else
            EXPECT_EQ(status, kInterrupted);
        stopped += status == kInterrupted ? 1 : 0;
        EXPECT_EQ(OutputsNotOldOrNew(left, before, after), "") << "neither old nor new";
        EXPECT_EQ(HiddenFiles(folder), "") << "temporaries left by a stopped run";

        EXPECT_EQ(WaitForExit(Start("new", folder)), 0);
        EXPECT_EQ(Read(folder), after) << "not completed by the next run";
    }
    std::cout << stopped << " of " << trials << " runs stopped by the signal, " << writes
              << " writes a whole run\n";
    EXPECT_GT(stopped, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ConversionStopTest,
    testing::Values(
        Command{"AsciiFilePerSecurity", "convert-ascii", {"Date=1", "Close=1", "Volume=1"}},
        Command{"AsciiSingleFile", "convert-ascii", {"Date=1", "Close=1", "Single=1", "FileName=all"}},
        Command{"MetaStock", "convert-metastock", {}}),
    [](const testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test
