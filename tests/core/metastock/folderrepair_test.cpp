// SPDX-License-Identifier: GPL-3.0-or-later
// A repair of a MetaStock folder whose master files are missing or empty: every history is listed again.
#include "core/metastock/folderrepair.h"
#include "core/metastock/metalib.h"
#include "support/casename.h"
#include "support/strictmetastockreader.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessaly {
namespace {

// 255 securities in MASTER and EMASTER, two in XMASTER.
constexpr int kSecurities = 257;

// Each security gets two records whose four prices all equal its index i, with volumes 100 and
// 200, so a history read back after repair shows which security it came from.
std::vector<DataRecord> RecordsOf(int i) {
    const auto price = static_cast<float>(i);
    return {{1050301, price, price, price, price, 100, 0}, {1050302, price, price, price, price, 200, 0}};
}

// One way of damaging the sound folder, together with the listings the test then expects to come
// back under file-name symbols instead of their own.
struct RepairCase {
    const char* what;
    // The master files to damage; `emptied` decides whether each is truncated to zero bytes or
    // removed.
    std::vector<const char*> lost;
    bool emptied;           // left empty rather than removed
    bool firstListingsLost; // the securities of MASTER and EMASTER are listed by their file names
    bool lastListingsLost;  // and those of XMASTER
};

// Lets gtest print a case by its description instead of by its bytes.
void PrintTo(const RepairCase& c, std::ostream* out) {
    *out << c.what;
}

class FolderRepairTest : public testing::TestWithParam<RepairCase> {
protected:
    // Builds one sound folder with all 257 securities in a single batch; each test copies it
    // rather than adding 257 securities again.
    static void SetUpTestSuite() {
        sound_ = std::make_unique<test::TempFolder>();
        MetaLib lib;
        ASSERT_TRUE(lib.CreateFolder(sound_->Path() / "ms"));
        ASSERT_TRUE(lib.OpenFolder(sound_->Path() / "ms"));
        lib.BeginBatch();
        for (int i = 1; i <= kSecurities; ++i)
            ASSERT_TRUE(lib.AddSecurityWithRecords("S" + std::to_string(i), "S" + std::to_string(i),
                                                   Periodicity::Daily, RecordsOf(i)));
        // CommitBatch gives back a container that must be empty for the setup to pass, so any
        // entry in it fails the whole suite.
        ASSERT_TRUE(lib.CommitBatch().empty());
    }
    static void TearDownTestSuite() { sound_.reset(); }

    // Shared by every case and only ever copied, so no case's damage reaches another.
    static inline std::unique_ptr<test::TempFolder> sound_;
};

TEST_P(FolderRepairTest, ListsEveryHistoryAgain) {
    // A fresh temporary folder per case, removed when the test ends.
    const test::TempFolder temp;
    const std::filesystem::path folder = temp / "ms";
    // The master files and data files sit directly in "ms", so copying its direct entries is
    // enough.
    std::filesystem::copy(sound_->Path() / "ms", folder);
    for (const char* file : GetParam().lost) {
        if (GetParam().emptied)
            test::WriteFile(folder / file, "");
        else
            std::filesystem::remove(folder / file);
    }

    MetaStockRepair repair;
    // The repair must report no error (nullopt), and `dropped` must be empty: no history may be
    // lost.
    ASSERT_EQ(RepairMetaStockFolder(folder, repair), std::nullopt);
    EXPECT_TRUE(repair.dropped.empty());
    std::map<std::string, std::vector<DataRecord>> expected;
    std::size_t recovered = 0;
    for (int i = 1; i <= kSecurities; ++i) {
        // Indices 1 to 255 are listed by MASTER and EMASTER, and 256 and 257 by XMASTER. For
        // example, in the case "XMASTER missing", i = 256 takes lastListingsLost, which is true.
        const bool lost = i <= 255 ? GetParam().firstListingsLost : GetParam().lastListingsLost;
        // A lost listing comes back with the file's name as its symbol, so i = 256 is expected as
        // "F256" with prices 256, and a kept one stays "S256".
        expected[(lost ? "F" : "S") + std::to_string(i)] = RecordsOf(i);
        // Counts the lost listings: 2 for the XMASTER cases, 255 for MASTER and EMASTER together,
        // and 0 when only one of MASTER or EMASTER goes, since the other still lists them.
        recovered += lost;
    }
    std::string problem;
    // ReadStrictly reads the whole folder into a symbol-to-records map and fills `problem` on any
    // irregularity, so both the symbols and the records must match.
    EXPECT_EQ(test::ReadStrictly(folder, problem), expected);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(repair.recovered.size(), recovered);
}

INSTANTIATE_TEST_SUITE_P(
    MetaStock, FolderRepairTest,
    testing::Values(RepairCase{"MASTER missing", {"MASTER"}, false, false, false},
                    RepairCase{"MASTER empty", {"MASTER"}, true, false, false},
                    RepairCase{"EMASTER missing", {"EMASTER"}, false, false, false},
                    RepairCase{"EMASTER empty", {"EMASTER"}, true, false, false},
                    RepairCase{"XMASTER missing", {"XMASTER"}, false, false, true},
                    RepairCase{"XMASTER empty", {"XMASTER"}, true, false, true},
                    RepairCase{"MASTER and EMASTER missing", {"MASTER", "EMASTER"}, false, true, false}),
    test::NameFrom<&RepairCase::what>());

} // namespace
} // namespace tessaly
