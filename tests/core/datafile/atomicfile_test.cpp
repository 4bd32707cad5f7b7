// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/atomicfile.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessaly {
namespace {

// directory_iterator also lists names starting with a dot, so a temporary file beside the target
// is counted.
std::size_t EntryCount(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AtomicFileTest, TargetChangesOnlyOnCommit) {
    test::TempFolder folder;
    folder.Write("f.txt", "old");
    {
        AtomicFile file(folder / "f.txt");
        ASSERT_TRUE(file.IsOpen());
        ASSERT_TRUE(file.Write("new"));
        EXPECT_EQ(folder.Read("f.txt"), "old");
        // While the writer is open, its data sits in a second entry of the same folder and the
        // target keeps its old text. Commit replaces the target and leaves only one entry.
        EXPECT_EQ(EntryCount(folder.Path()), 2u);
        ASSERT_TRUE(file.Commit()) << file.Error();
    }
    EXPECT_EQ(folder.Read("f.txt"), "new");
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST(AtomicFileTest, DestroyedWithoutCommitLeavesNoTrace) {
    test::TempFolder folder;
    folder.Write("f.txt", "old");
    {
        AtomicFile file(folder / "f.txt");
        // The result of Write is not checked. Whatever it did, leaving the scope without Commit
        // must keep the old text and leave no temporary behind.
        file.Write(std::string(200000, 'x'));
    }
    EXPECT_EQ(folder.Read("f.txt"), "old");
    EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST(AtomicFileTest, KeepsPermissionsAndWritesLargeContent) {
    test::TempFolder folder;
    const auto path = folder.Write("f.txt", "old");
    // owner read and write plus group read is mode 0640. The replaced file must carry the target's
    // mode, not the mode a newly created file would get.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const std::string content(300000, 'y');
    ASSERT_TRUE(AtomicFile::WriteWhole(path, content));
    EXPECT_EQ(folder.Read("f.txt"), content);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFileTest, MissingFolderIsReported) {
    test::TempFolder folder;
    std::string error;
    // The subfolder no does not exist, so nothing can be created there. The reason is returned
    // through the optional error string.
    EXPECT_FALSE(AtomicFile::WriteWhole(folder / "no" / "f.txt", "x", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(AtomicFileTest, SymbolicLinkIsWrittenThroughAndStaysALink) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    folder.Write("real/f.txt", "old");
    // The write goes through the link to the real file. The link stays a link, and the real folder
    // holds no temporary afterwards.
    std::filesystem::create_symlink(folder / "real" / "f.txt", folder / "link.txt");
    ASSERT_TRUE(AtomicFile::WriteWhole(folder / "link.txt", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.txt"));
    EXPECT_EQ(folder.Read("real/f.txt"), "new");
    EXPECT_EQ(EntryCount(folder / "real"), 1u);
}

TEST(AtomicFileTest, LeftoverTemporariesAreRecognisedAndRemoved) {
    test::TempFolder folder;
    AtomicFile open(folder / "f.txt");
    ASSERT_TRUE(open.IsOpen());
    // A name counts as a leftover only if it is a dot, the target name, .tmp- and eight lowercase
    // letters or digits. The two removed are this file and the open writer's own temporary, which
    // is removed although its writer is still open.
    folder.Write(".g.csv.tmp-0a1b2c3d", "cut");
    for (const char* kept :
         {"g.csv", ".g.csv.tmp-short", "g.csv.tmp-0a1b2c3d", ".g.csv.tmp-0A1B2C3D", ".tmp-0a1b2c3d"})
        folder.Write(kept, "keep");
    EXPECT_EQ(AtomicFile::RemoveLeftovers(folder.Path()), 2);
    EXPECT_EQ(EntryCount(folder.Path()), 5u);
    EXPECT_FALSE(AtomicFile::IsTemporaryName("g.csv"));
    EXPECT_TRUE(AtomicFile::IsTemporaryName(".g.csv.tmp-zz99zz99"));
}

} // namespace
} // namespace tessaly
