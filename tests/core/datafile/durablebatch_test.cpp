// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/durablebatch.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include <sys/stat.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// Counts the folder's direct entries, which shows how many temporary files the batch is holding.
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
        // Add takes the pointer by reference and, as checked next, leaves it null once the batch
        // owns the file; Error() explains a refusal.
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
    // The old f.txt plus one temporary file for each added file; g.txt does not exist yet.
    EXPECT_EQ(EntryCount(folder.Path()), 3u);

    EXPECT_TRUE(batch.Commit().empty());
    EXPECT_EQ(folder.Read("f.txt"), "new f");
    EXPECT_EQ(folder.Read("g.txt"), std::string(200000, 'g'));
    // After Commit the temporary files are gone and only the two targets remain.
    EXPECT_EQ(EntryCount(folder.Path()), 2u);
    EXPECT_TRUE(batch.IsEmpty());
}

TEST_F(DurableBatchTest, TheLaterFileForATargetWins) {
    Add("f.txt", "first");
    Add("f.txt", "second");
    // Adding a second file for f.txt removed the first one's temporary file, so a single entry is
    // left.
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
    // Destroying the uncommitted batch removed its temporary file and left f.txt as it was.
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST_F(DurableBatchTest, AFailedRenameIsReturnedAndTheOthersArePutInPlace) {
    Add("f.txt", "f");
    Add("g.txt", "g");
    Add("h.txt", "h");
    // A non-empty folder named g.txt makes the rename onto it fail, while f.txt and h.txt still go
    // in.
    fs::create_directory(folder / "g.txt");
    folder.Write("g.txt/inside", "x");
    const auto failed = batch.Commit();
    ASSERT_EQ(failed.size(), 1u);
    // The failed file is handed back with its target, an error number and a message.
    EXPECT_EQ(failed[0]->Target(), folder / "g.txt");
    EXPECT_NE(failed[0]->ErrorNumber(), 0);
    EXPECT_NE(failed[0]->Error().find("cannot rename over"), std::string::npos) << failed[0]->Error();
    EXPECT_EQ(folder.Read("f.txt"), "f");
    EXPECT_EQ(folder.Read("h.txt"), "h");
    EXPECT_TRUE(fs::is_directory(folder / "g.txt"));
    // f.txt, h.txt and the g.txt folder: no temporary file is left in the folder.
    EXPECT_EQ(EntryCount(folder.Path()), 3u);
}

// A missing target nothing names before the commit is written under its own name; a replaced one
// keeps its content and its permissions until the commit, and a file a killed run left under a new
// target's name is replaced as any other.
TEST_F(DurableBatchTest, FilesWrittenInPlaceAndReplacedOnesAllGoInOnCommit) {
    folder.Write("F1.DAT", "old");
    ::chmod((folder / "F1.DAT").c_str(), 0600);
    folder.Write("F3.DAT", "left by a killed run");
    const auto add = [this](const char* name, std::string_view content, AtomicFile::TargetState known) {
        auto file =
            std::make_unique<AtomicFile>(folder / name, known, AtomicFile::Placement::OwnNameWhenMissing);
        ASSERT_TRUE(file->Write(content));
        ASSERT_TRUE(batch.Add(file));
    };
    add("F1.DAT", "first", AtomicFile::TargetState::RegularFile);
    add("F1.DAT", "second", AtomicFile::TargetState::RegularFile);
    add("F2.DAT", "new", AtomicFile::TargetState::Missing);
    add("F3.DAT", "taken over", AtomicFile::TargetState::Missing);
    EXPECT_EQ(folder.Read("F1.DAT"), "old");
    EXPECT_EQ(folder.Read("F3.DAT"), "left by a killed run");
    EXPECT_EQ(EntryCount(folder.Path()), 5u); // F2.DAT in place, two temporary files

    EXPECT_TRUE(batch.Commit().empty());
    EXPECT_EQ(folder.Read("F1.DAT"), "second");
    EXPECT_EQ(folder.Read("F2.DAT"), "new");
    EXPECT_EQ(folder.Read("F3.DAT"), "taken over");
    EXPECT_EQ(fs::status(folder / "F1.DAT").permissions(), fs::perms(0600));
    // F1, F2 and F3 remain, and both temporary files are gone.
    EXPECT_EQ(EntryCount(folder.Path()), 3u);
}

TEST_F(DurableBatchTest, AFileWrittenInPlaceGoesWhenTheBatchIsDropped) {
    folder.Write("F1.DAT", "old");
    {
        DurableBatch dropped;
        // Two files are added for F2.DAT; the first is told its target is missing.
        for (const auto& [name, known] : {std::pair{"F1.DAT", AtomicFile::TargetState::RegularFile},
                                          std::pair{"F2.DAT", AtomicFile::TargetState::Missing},
                                          std::pair{"F2.DAT", AtomicFile::TargetState::RegularFile}}) {
            auto file =
                std::make_unique<AtomicFile>(folder / name, known, AtomicFile::Placement::OwnNameWhenMissing);
            ASSERT_TRUE(file->Write("changed"));
            ASSERT_TRUE(dropped.Add(file));
        }
    }
    EXPECT_EQ(folder.Read("F1.DAT"), "old");
    // Only the original F1.DAT remains, so dropping the batch also removed the F2.DAT that was
    // written in place.
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

} // namespace
} // namespace tessaly
