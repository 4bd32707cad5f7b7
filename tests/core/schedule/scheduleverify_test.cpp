// SPDX-License-Identifier: GPL-3.0-or-later
// The unit files as systemd itself reads them, through systemd-analyze verify, where it is installed.
#include "core/schedule/schedulefiles.h"
#include "core/schedule/scheduleunits.h"

#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace tessaly {
namespace {

using namespace std::chrono_literals;

std::optional<std::filesystem::path> SystemdAnalyze() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(':'), rest.size());
        const std::filesystem::path candidate =
            std::filesystem::path(rest.substr(0, end)) / "systemd-analyze";
        if (std::filesystem::exists(candidate))
            return candidate;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return std::nullopt;
}

// Single quotes for the shell; the paths of these tests hold none.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// systemd-analyze verify on the pair in `units`, run as for the user's manager with a runtime folder
// of its own; its exit status and messages.
test::CommandRun Verify(const std::filesystem::path& analyze, const std::filesystem::path& units,
                        const std::filesystem::path& runtime) {
    return test::RunCommand("XDG_RUNTIME_DIR=" + Quoted(runtime) + " " + Quoted(analyze) + " --user verify " +
                            Quoted(units / kScheduleTimerName) + " " + Quoted(units / kScheduleServiceName) +
                            " 2>&1");
}

class ScheduleVerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto found = SystemdAnalyze();
        if (!found)
            GTEST_SKIP() << "systemd-analyze is not installed";
        analyze_ = *found;
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        // A real program, in a folder whose name systemd would split, expand and unescape if it could.
        std::filesystem::create_directories(cli_.parent_path());
        std::filesystem::copy_file("/bin/true", cli_);
    }

    test::TempFolder root_;
    std::filesystem::path analyze_;
    std::filesystem::path runtime_ = root_ / "runtime";
    std::filesystem::path units_ = root_ / "config/systemd/user";
    std::filesystem::path cli_ = root_ / "opt 100% $HOME %h Börse;/tessaly-cli";
};

TEST_F(ScheduleVerifyTest, SystemdAcceptsTheWrittenUnits) {
    const Schedule schedule{22h + 30min, {root_ / "My Library", root_ / "a \"b\" \\c 100% $X %h é"}};
    std::string error;
    ASSERT_TRUE(WriteScheduleUnits(units_, schedule, cli_, error)) << error;
    const test::CommandRun run = Verify(analyze_, units_, runtime_);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
}

// The check above could pass on a verify that reads nothing; this one shows it reads the program's
// path, which only the quoting gets right.
TEST_F(ScheduleVerifyTest, SystemdRefusesAProgramThatIsNotThere) {
    const Schedule schedule{22h + 30min, {root_ / "My Library"}};
    std::string error;
    ASSERT_TRUE(WriteScheduleUnits(units_, schedule, root_ / "opt 100%/missing", error)) << error;
    const test::CommandRun run = Verify(analyze_, units_, runtime_);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("opt 100%/missing"), std::string::npos) << run.out;
}

} // namespace
} // namespace tessaly
