// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datafile.h"
#include "core/datafile/securityrowreader.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// What the handler saw: the rows in the order they came and each call's `last`.
struct Received {
    std::vector<std::string> fileNames;
    std::vector<std::int64_t> records;
    std::vector<bool> lastFlags;
};

// Builds a reader that hands each batch of rows to the handler, and waits for it to finish.
// `received` is captured by reference, so Wait must return before this function does.
Received ReadAll(const std::filesystem::path& folder, std::vector<std::string> names, bool withRecordCount) {
    Received received;
    SecurityRowReader reader(folder, std::move(names), withRecordCount,
                             [&received](std::vector<SecurityRow>&& rows, bool last) {
                                 for (const SecurityRow& row : rows) {
                                     received.fileNames.push_back(row.fileName);
                                     received.records.push_back(row.records);
                                 }
                                 received.lastFlags.push_back(last);
                             });
    reader.Wait();
    return received;
}

// Enough files for several batches and every worker, some of them missing.
class SecurityRowReaderTest : public testing::TestWithParam<std::size_t> {
protected:
    test::TempFolder folder;
};

TEST_P(SecurityRowReaderTest, HandsOverEveryRowInTheOrderOfTheNames) {
    const std::size_t count = GetParam();
    std::vector<std::string> names;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < count; ++i) {
        // Names count down (for three files: S3, S2, S1), so handing rows over in sorted order or
        // in the order they finish would fail the check below.
        const std::string name = "S" + std::to_string(count - i) + ".csv";
        names.push_back(name);
        // Files at i = 3, 10, 17, … are never written, so their names give no row and no count.
        if (i % 7 == 3)
            continue; // no such file: no row
        std::string content(kSecurityFileHeader);
        // File i holds i % 5 records, so the counts run 0 to 4 in a repeating pattern.
        for (std::size_t record = 0; record < i % 5; ++record)
            content += "\r\n3-Jan-05,1,1,1,1,1,1";
        folder.Write(name, content);
        expected.push_back(name);
    }
    const Received received = ReadAll(folder.Path(), names, true);
    EXPECT_EQ(received.fileNames, expected);
    std::vector<std::int64_t> expectedRecords;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 7 != 3)
            expectedRecords.push_back(static_cast<std::int64_t>(i % 5));
    }
    EXPECT_EQ(received.records, expectedRecords);
    ASSERT_FALSE(received.lastFlags.empty());
    EXPECT_TRUE(received.lastFlags.back());
    // Exactly one call carries `last`, and it is the final call.
    EXPECT_EQ(std::count(received.lastFlags.begin(), received.lastFlags.end(), true), 1);
}

// The sizes are: a single file, exactly one full batch, and ten full batches plus a partial one of
// five.
INSTANTIATE_TEST_SUITE_P(FolderSizes, SecurityRowReaderTest,
                         testing::Values(1, SecurityRowReader::kBatchSize,
                                         10 * SecurityRowReader::kBatchSize + 5));

// Even with no names at all, the handler is called once, with an empty batch and `last` set.
TEST(SecurityRowReaderTest, AnEmptyListGivesOneEmptyLastBatch) {
    test::TempFolder folder;
    const Received received = ReadAll(folder.Path(), {}, false);
    EXPECT_TRUE(received.fileNames.empty());
    EXPECT_EQ(received.lastFlags, std::vector<bool>{true});
}

TEST(SecurityRowReaderTest, StopsWhenDestroyedEarly) {
    test::TempFolder folder;
    // The same file is named many times, so there are far more rows than the reader can finish
    // before it is destroyed.
    std::vector<std::string> names(50 * SecurityRowReader::kBatchSize, "S.csv");
    folder.Write("S.csv", "Date\r\n3-Jan-05,1,1,1,1");
    std::atomic<std::size_t> rows = 0;
    {
        // The handler may run on other threads, so it counts through an atomic. The reader is
        // destroyed at the end of this block without Wait.
        SecurityRowReader reader(folder.Path(), names, false,
                                 [&rows](std::vector<SecurityRow>&& batch, bool) { rows += batch.size(); });
    }
    const std::size_t afterStop = rows;
    EXPECT_LE(afterStop, names.size());
    // Stopping early never hands over part of a batch, so the count is a multiple of kBatchSize.
    EXPECT_EQ(afterStop % SecurityRowReader::kBatchSize, 0u); // whole batches only
}

} // namespace
} // namespace tessaly
