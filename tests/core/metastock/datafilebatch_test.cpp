// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/datafilebatch.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessaly::metastock {
namespace {

// Checks that DataFileBatch holds every added write back until Commit. If Add is called twice for
// one path, the later content wins. A committed file keeps its permission bits, and no temporary
// file is left in the folder, whether or not the batch is committed.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The names in the folder, those of temporary files included.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so the comparison does not depend on the order in which the directory lists its
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataFileBatchTest, ReplacedFilesKeepTheirContentAndModeUntilTheCommit) {
    const test::TempFolder folder;
    test::WriteFile(folder / "F1.DAT", "old");
    ::chmod((folder / "F1.DAT").c_str(), 0600);
    DataFileBatch batch;
    // Add returns 0 when the write is staged.
    ASSERT_EQ(batch.Add(folder / "F1.DAT", Bytes("first"), false), 0);
    ASSERT_EQ(batch.Add(folder / "F1.DAT", Bytes("second"), false), 0);
    ASSERT_EQ(batch.Add(folder / "F2.DAT", Bytes("new"), true), 0);
    // Before Commit the file on disk is untouched, though two writes to it have been added.
    EXPECT_EQ(test::ReadFile(folder / "F1.DAT"), "old");

    EXPECT_TRUE(batch.Commit().empty());
    // The later of the two staged contents is the one committed.
    EXPECT_EQ(test::ReadFile(folder / "F1.DAT"), "second");
    EXPECT_EQ(test::ReadFile(folder / "F2.DAT"), "new");
    // Commit keeps the 0600 mode set before the batch, rather than giving the file a new default
    // mode.
    EXPECT_EQ(std::filesystem::status(folder / "F1.DAT").permissions(), std::filesystem::perms(0600));
    // Only the two data files remain: no temporary file is left behind.
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"F1.DAT", "F2.DAT"}));
}

TEST(DataFileBatchTest, BatchNotCommittedLeavesTheFolderAsItWas) {
    const test::TempFolder folder;
    test::WriteFile(folder / "F1.DAT", "old");
    {
        DataFileBatch batch;
        ASSERT_EQ(batch.Add(folder / "F1.DAT", Bytes("changed"), false), 0);
        ASSERT_EQ(batch.Add(folder / "F2.DAT", Bytes("new"), true), 0);
        ASSERT_EQ(batch.Add(folder / "F2.DAT", Bytes("newer"), false), 0);
    }
    // F2.DAT, a new file added twice, never appears.
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"F1.DAT"});
    EXPECT_EQ(test::ReadFile(folder / "F1.DAT"), "old");
}

} // namespace
} // namespace tessaly::metastock
