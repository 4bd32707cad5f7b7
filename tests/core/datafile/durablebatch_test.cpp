// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/durablebatch.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <memory>
#include <string>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

std::size_t EntryCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

class DurableBatchTest : public testing::Test {
protected:
    // Writes `content` for `name` and hands it to the batch.
    void Add(std::string_view name, std::string_view content) {
        auto file = std::make_unique<AtomicFile>(folder / name);
        ASSERT_TRUE(file->IsOpen());
        ASSERT_TRUE(file->Write(content));
        ASSERT_TRUE(batch.Add(file)) << file->Error();
        EXPECT_EQ(file, nullptr);
    }

    test::TempFolder folder;
    DurableBatch batch;
};

TEST_F(DurableBatchTest, TargetsChangeOnlyOnCommit) {
    folder.Write("f.txt", "old f");
    Add("f.txt", "new f");
    Add("g.txt", std::string(200000, 'g'));
    EXPECT_EQ(folder.Read("f.txt"), "old f");
    EXPECT_FALSE(fs::exists(folder / "g.txt"));
    EXPECT_EQ(EntryCount(folder.Path()), 3u);

    EXPECT_TRUE(batch.Commit().empty());
    EXPECT_EQ(folder.Read("f.txt"), "new f");
    EXPECT_EQ(folder.Read("g.txt"), std::string(200000, 'g'));
    EXPECT_EQ(EntryCount(folder.Path()), 2u);
    EXPECT_TRUE(batch.IsEmpty());
}

TEST_F(DurableBatchTest, TheLaterFileForATargetWins) {
    Add("f.txt", "first");
    Add("f.txt", "second");
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
    EXPECT_TRUE(batch.Commit().empty());
    EXPECT_EQ(folder.Read("f.txt"), "second");
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST_F(DurableBatchTest, DestroyedWithoutCommitLeavesNoTrace) {
    folder.Write("f.txt", "old");
    {
        DurableBatch dropped;
        auto file = std::make_unique<AtomicFile>(folder / "f.txt");
        file->Write("new");
        ASSERT_TRUE(dropped.Add(file));
    }
    EXPECT_EQ(folder.Read("f.txt"), "old");
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST_F(DurableBatchTest, AFailedRenameIsReturnedAndTheOthersArePutInPlace) {
    Add("f.txt", "f");
    Add("g.txt", "g");
    Add("h.txt", "h");
    fs::create_directory(folder / "g.txt");
    folder.Write("g.txt/inside", "x");
    const auto failed = batch.Commit();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]->Target(), folder / "g.txt");
    EXPECT_NE(failed[0]->ErrorNumber(), 0);
    EXPECT_NE(failed[0]->Error().find("cannot rename over"), std::string::npos) << failed[0]->Error();
    EXPECT_EQ(folder.Read("f.txt"), "f");
    EXPECT_EQ(folder.Read("h.txt"), "h");
    EXPECT_TRUE(fs::is_directory(folder / "g.txt"));
    EXPECT_EQ(EntryCount(folder.Path()), 3u);
}

} // namespace
} // namespace tessaly
