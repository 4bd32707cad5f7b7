// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datafile.h"
#include "core/datafile/recordreader.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

TEST(RecordReaderTest, GivesTheReadableRecordsAndCountsTheRest) {
    // Installs a fixed clock for the scope of the test, so anything the reader takes from the
    // current time gives the same result on every run.
    test::ScopedClock clock{std::make_shared<test::FixedClock>(year{2026} / December / 11)};
    test::TempFolder folder;
    // After the header, three lines are never handed out: the empty one, the one with only five
    // fields, and the one dated on a day April does not have. Only two of them count as
    // unreadable. The last line has no line break and an eighth field, and it is still read.
    test::WriteFile(folder / "AAA.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                                        "3-Mar-05,1,2,3,4,5,6\r\n"
                                        "\r\n"
                                        "3-Mar-05,1,2,3,4\r\n"
                                        "4-Mar-05, 1 ,2,3,4,5\r\n"
                                        "31-Apr-05,1,2,3,4,5,6\n"
                                        "5-Mar-05,1,2,3,4,5,6,note");
    TextFile file(folder / "AAA.csv");
    RecordReader reader(file);
    std::vector<std::string> dates;
    RecordLine record;
    while (reader.Next(record)) {
        dates.emplace_back(record.fields[0]);
        // Field five is "5" on every readable line, including the one written with " 1 " and the
        // one with a trailing "note" field.
        EXPECT_EQ(record.fields[5], "5");
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"3-Mar-05", "4-Mar-05", "5-Mar-05"}));
    EXPECT_EQ(reader.UnreadableLines(), 2u);
    EXPECT_EQ(UnreadableLinesMessage(reader.UnreadableLines(), "AAA.csv"),
              "2 unreadable lines skipped in AAA.csv");
    // A count of zero gives an empty message, so a caller can show the message only when the text
    // is not empty.
    EXPECT_EQ(UnreadableLinesMessage(0, "AAA.csv"), "");
}

// Lines longer than eight bytes go through the eight-bytes-at-a-time search, so commas at every
// place of a word are tried.
TEST(RecordReaderTest, SplitsEveryFieldUpToTheAdjustedClose) {
    using Fields = std::vector<std::string_view>;
    // At most seven fields are kept and any more are ignored. A trailing comma after the seventh
    // field adds nothing. A line with no comma at all, even an empty one, gives one field.
    const std::vector<std::pair<std::string_view, Fields>> cases = {
        {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6", "7"}},
        {"1,2,3,4,5,6,7,8,9", {"1", "2", "3", "4", "5", "6", "7"}},
        {"longer field 1,2,3,4,555555555555,6,7777777777777777777,",
         {"longer field 1", "2", "3", "4", "555555555555", "6", "7777777777777777777"}},
        {",,,,,,,,,,,,,,,,,,", {"", "", "", "", "", "", ""}},
        {"a,b", {"a", "b"}},
        {"", {""}},
    };
    for (const auto& [line, expected] : cases) {
        const RecordLine record = SplitRecordLine(line);
        // Only the first `count` entries of `fields` are filled for a line, so the comparison
        // stops there.
        EXPECT_EQ(Fields(record.fields.begin(), record.fields.begin() + record.count), expected) << line;
    }
}

} // namespace
} // namespace tessaly
