// SPDX-License-Identifier: GPL-3.0-or-later
// What the check of a MetaStock folder finds: each case damages a folder holding A and B.
#include "core/metastock/masterrecords.h"
#include "core/metastock/mbf.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastock_support.h"
#include "support/casename.h"
#include "support/heldfifo.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaly {

// Each case starts from a MetaStock folder, built with MetaLib, holding two daily securities of
// three records each. It applies one damage, reopens the folder and compares CheckFolder's list of
// problems, in order, with the expected one. The two PrintTo overloads make gtest print a problem
// by its text and a case by its description. A last test checks that metastock::TailFingerprint
// changes with every field of every record.
void PrintTo(const MetaStockProblem& problem, std::ostream* out) {
    *out << problem.text << (problem.blocksWrites ? " (blocks writes)" : "");
}

namespace {

std::vector<DataRecord> ThreeDays() {
    // The expected problems show 1050301 as 20050301, so these are 1 to 3 March 2005.
    return {{1050301, 1, 1, 1, 1, 1, 0}, {1050302, 2, 2, 2, 2, 2, 0}, {1050303, 3, 3, 3, 3, 3, 0}};
}

class CheckedFolder {
public:
    // The folder is closed again, so each damage acts on the files alone, or reopens the folder
    // itself through `lib`.
    CheckedFolder() {
        EXPECT_TRUE(lib.CreateFolder(folder));
        EXPECT_TRUE(lib.OpenFolder(folder));
        EXPECT_TRUE(lib.AddSecurityWithRecords("A", "A", Periodicity::Daily, ThreeDays()));
        EXPECT_TRUE(lib.AddSecurityWithRecords("B", "B", Periodicity::Daily, ThreeDays()));
        lib.CloseFolder();
    }
    // Writes a file of `size` zero bytes.
    void Write(std::string_view name, std::size_t size) const {
        test::WriteFile(folder / std::string(name), std::string(size, '\0'));
    }

    test::TempFolder temp;
    // This is set from `temp`, so `temp` must stay declared before it.
    std::filesystem::path folder = temp.Path();
    MetaLib lib;
    // Held by the folder so that a FIFO made by a damage stays in place until the check has run.
    std::unique_ptr<test::HeldFifo> fifo;
};

struct CheckCase {
    const char* what;
    std::function<void(CheckedFolder&)> damage;
    std::vector<MetaStockProblem> problems;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.what;
}

class FolderCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(FolderCheckTest, NamesWhatIsWrong) {
    CheckedFolder checked;
    // The sound-folder case has no damage, so the empty function is not called.
    if (GetParam().damage)
        GetParam().damage(checked);
    ASSERT_TRUE(checked.lib.OpenFolder(checked.folder));
    EXPECT_EQ(checked.lib.CheckFolder(), GetParam().problems);
}

INSTANTIATE_TEST_SUITE_P(
    MetaStock, FolderCheckTest,
    testing::Values(
        CheckCase{"sound folder", {}, {}},
        CheckCase{"data file no master file lists",
                  [](CheckedFolder& f) { f.Write("F3.DAT", 56); },
                  {{"F3.DAT is listed for no security", false}}},
        CheckCase{
            "master dates behind the records",
            [](CheckedFolder& f) {
                ASSERT_TRUE(f.lib.OpenFolder(f.folder));
                // Shortens A's master dates to end a day before its last record.
                ASSERT_TRUE(f.lib.UpdateSecurityDates("A", 1050301, 1050302, Periodicity::Daily));
            },
            {{"A: EMASTER dates F1.DAT 20050301 to 20050302, its records 20050301 to 20050303", false}}},
        CheckCase{"MASTER dates behind the records",
                  [](CheckedFolder& f) {
                      std::string master = test::ReadFile(f.folder / "MASTER");
                      // MASTER is 53-byte records, so byte 53 * 2 starts the third record. The
                      // expected problem shows that the MBF float written at byte 29 of it is B's
                      // last date.
                      metastock::WriteMbf(reinterpret_cast<std::uint8_t*>(master.data()) + 53 * 2 + 29,
                                          1050302.0f);
                      test::WriteFile(f.folder / "MASTER", master);
                  },
                  {{"B: MASTER dates F2.DAT 20050301 to 20050302, its records 20050301 to 20050303", false}}},
        CheckCase{"data file a FIFO",
                  [](CheckedFolder& f) { f.fifo = std::make_unique<test::HeldFifo>(f.folder / "F2.DAT"); },
                  {{"B: F2.DAT not a regular file", false}}},
        CheckCase{"XMASTER lost",
                  [](CheckedFolder& f) {
                      // With no XMASTER, these data files numbered above 255 are listed nowhere.
                      // This is the only case here whose problem blocks writes.
                      f.Write("F256.MWD", 28);
                      f.Write("F300.MWD", 56);
                  },
                  {{"XMASTER missing: F256.MWD and 1 other data file are listed nowhere; a repair lists them "
                    "again",
                    true}}},
        CheckCase{"data file beyond 255 no XMASTER lists",
                  [](CheckedFolder& f) {
                      const auto header = metastock::MakeXmasterHeader();
                      // An XMASTER holding only its header exists this time, so F300.MWD is simply
                      // unlisted.
                      test::WriteFile(f.folder / "XMASTER", std::string(header.begin(), header.end()));
                      f.Write("F300.MWD", 28);
                  },
                  {{"F300.MWD is listed for no security", false}}}),
    test::NameFrom<&CheckCase::what>());

} // namespace
} // namespace tessaly

namespace tessaly {
namespace {

// The fingerprint a re-run compares stands for the records: a change of any one field of any one
// record changes it, while a zero's sign does not.
TEST(TailFingerprintTest, ChangesWithEveryFieldOfEveryRecord) {
    const std::vector<DataRecord> records = ThreeDays();
    // Fingerprint of the unchanged three records, which every changed copy must differ from.
    const std::uint64_t kept = metastock::TailFingerprint(records);
    const std::vector<std::function<void(DataRecord&)>> changes = {
        [](DataRecord& r) { ++r.date; },
        [](DataRecord& r) { r.open += 0.5f; },
        [](DataRecord& r) { r.high += 0.5f; },
        [](DataRecord& r) { r.low += 0.5f; },
        [](DataRecord& r) { r.close += 0.5f; },
        [](DataRecord& r) { r.volume += 1.0f; },
        [](DataRecord& r) { r.openInterest = 1.0f; }};
    for (std::size_t field = 0; field < changes.size(); ++field) {
        for (std::size_t day = 0; day < records.size(); ++day) {
            std::vector<DataRecord> changed = records;
            // Changes one field of one record in a fresh copy, so each fingerprint differs from
            // `kept` by that single change.
            changes[field](changed[day]);
            EXPECT_NE(metastock::TailFingerprint(changed), kept) << "field " << field << ", day " << day;
        }
    }
    std::vector<DataRecord> negativeZero = records;
    // The zero open interest becomes -0, which must leave the fingerprint as it is.
    negativeZero[1].openInterest = -0.0f;
    EXPECT_EQ(metastock::TailFingerprint(negativeZero), kept);
    // Dropping the last record must also change the fingerprint.
    EXPECT_NE(metastock::TailFingerprint(std::span(records).first(2)), kept);
}

} // namespace
} // namespace tessaly
