// SPDX-License-Identifier: GPL-3.0-or-later
// A MetaStock folder made so that a failure or a kill at any moment leaves none or one that opens.
#include "core/datafile/folderlock.h"
#include "core/metastock/foldercreation.h"
#include "support/casename.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>
#include <sys/resource.h>

namespace tessaly {
namespace {

// Files may grow to `bytes` while the object lives: a write beyond fails as on a full disk.
class FileSizeLimit {
public:
    // Each case prepares the parent folder, may hold the lock of a build said to be running, and
    // calls metastock::CreateFolder for "ms" under a file-size limit. It then compares the whole
    // listing of the parent, with file sizes, with what must remain. FileSizeLimit lowers the soft
    // RLIMIT_FSIZE and ignores SIGXFSZ, so a write past the limit fails with an error instead of
    // ending the process. Its destructor puts both back.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Ignored so that passing the limit makes the write fail rather than killing the test
        // process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit changes; the hard limit stays as it was.
        const rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // Not copyable: a copy would restore the limit and handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Every folder ("ms/") and file ("ms/MASTER 53", with its size) under `parent`.
std::set<std::string> Listing(const std::filesystem::path& parent) {
    std::set<std::string> listing;
    // Recursive, so the contents of any build folder left beside "ms" show up too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(parent)) {
        const std::string name = std::filesystem::relative(entry.path(), parent).string();
        // For example, a directory appears as "ms/" and a 53-byte file as "ms/MASTER 53".
        listing.insert(entry.is_directory() ? name + "/" : name + " " + std::to_string(entry.file_size()));
    }
    return listing;
}

struct CreationCase {
    const char* what;
    std::function<void(const std::filesystem::path& parent)> before;
    // When the limit is 0, RLIM_INFINITY is passed instead.
    rlim_t sizeLimit;  // 0 for none
    const char* error; // a part of the failure's text; empty when the folder is made
    std::set<std::string> after;
};

void PrintTo(const CreationCase& c, std::ostream* out) {
    *out << c.what;
}

const std::set<std::string> kNewFolder = {"ms/", "ms/EMASTER 192", "ms/MASTER 53"};

void Folder(const std::filesystem::path& parent) {
    std::filesystem::create_directory(parent / "ms");
}

// A folder holding `name` of `size` bytes.
std::function<void(const std::filesystem::path&)> FolderWith(std::string name, std::size_t size) {
    return [name, size](const std::filesystem::path& parent) {
        Folder(parent);
        test::WriteFile(parent / "ms" / name, std::string(size, 'x'));
    };
}

class FolderCreationTest : public testing::TestWithParam<CreationCase> {};

TEST_P(FolderCreationTest, LeavesNoFolderOrOneThatOpens) {
    const test::TempFolder parent;
    if (GetParam().before)
        GetParam().before(parent.Path());
    // Declared outside the `if`, so the lock is held for the rest of the test, CreateFolder's run
    // included.
    FolderLock otherRun; // holds the build folder of a run still building, when there is one
    if (std::filesystem::exists(parent / ".ms.building-running")) {
        ASSERT_EQ(otherRun.TryLock(parent / ".ms.building-running"), FolderLock::Result::Locked);
    }

    MetaStockResult created;
    {
        // The limit lives only for this block, so the listing and the checks below run without it.
        const FileSizeLimit limit(GetParam().sizeLimit != 0 ? GetParam().sizeLimit : RLIM_INFINITY);
        created = metastock::CreateFolder(parent / "ms");
    }
    // A case expects success exactly when its error text is empty.
    EXPECT_EQ(created.Ok(), std::string_view(GetParam().error).empty());
    if (!created) {
        // Only a part of the message is matched, such as the name of the file it was writing.
        EXPECT_NE(created.Error().text.find(GetParam().error), std::string::npos) << created.Error().text;
    }
    EXPECT_EQ(Listing(parent.Path()), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    MetaStock, FolderCreationTest,
    testing::Values(
        CreationCase{"new folder", {}, 0, "", kNewFolder},
        CreationCase{"new folder on a disk that fills", {}, 100, "EMASTER", {}},
        CreationCase{"empty folder", Folder, 0, "", kNewFolder},
        CreationCase{"empty folder on a disk that fills", Folder, 100, "EMASTER", {"ms/"}},
        CreationCase{"folder with an EMASTER",
                     FolderWith("EMASTER", 384),
                     0,
                     "",
                     {"ms/", "ms/EMASTER 384", "ms/MASTER 53"}},
        CreationCase{"folder with a MASTER", FolderWith("MASTER", 106), 0, "", {"ms/", "ms/MASTER 106"}},
        CreationCase{
            "folder with data files alone", FolderWith("F1.DAT", 56), 0, "F1.DAT", {"ms/", "ms/F1.DAT 56"}},
        CreationCase{"abandoned build beside",
                     [](const std::filesystem::path& parent) {
                         std::filesystem::create_directory(parent / ".ms.building-abcd1234");
                         // An unlocked build folder is removed, since it is absent from the
                         // listing after.
                         test::WriteFile(parent / ".ms.building-abcd1234" / "MASTER", std::string(53, '\0'));
                     },
                     0, "", kNewFolder},
        CreationCase{"build of a running run beside",
                     [](const std::filesystem::path& parent) {
                         std::filesystem::create_directory(parent / ".ms.building-running");
                     },
                     0,
                     "",
                     {".ms.building-running/", "ms/", "ms/EMASTER 192", "ms/MASTER 53"}}),
    test::NameFrom<&CreationCase::what>());

} // namespace
} // namespace tessaly
