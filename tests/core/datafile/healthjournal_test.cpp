// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/healthjournal.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using namespace std::chrono;

// Every entry made here shares the time 2024-06-28 21:05:09 UTC, the file and the event, so
// entries differ only in their detail and day.
JournalEntry Entry(std::string detail, std::optional<year_month_day> day = std::nullopt) {
    return {sys_days(2024y / June / 28) + 21h + 5min + 9s, "/data/MSFT.csv", day, JournalEvent::LineSetAside,
            std::move(detail)};
}

TEST(HealthJournalTest, AppendsUnderOneHeaderAndReadsBack) {
    TempFolder folder;
    // The folder "below" does not exist yet, so the append must make it.
    const auto path = folder / "below" / "health-journal.tsv";
    const std::vector<JournalEntry> first = {
        Entry("27-Jun-24,0,0,0,0\twith a tab, a line feed\n and a \\", 2024y / June / 27),
        {sys_days(2024y / June / 28), "/data/A\tB.csv", std::nullopt, JournalEvent::BadBarDropped, ""}};
    std::string error;
    ASSERT_TRUE(AppendToJournal(path, first, error)) << error;
    // The second append adds its line under the existing header without writing another header.
    ASSERT_TRUE(AppendToJournal(path, {Entry("second")}, error)) << error;
    EXPECT_EQ(ReadFile(path), "Time\tFile\tDay\tEvent\tDetail\n"
                              "2024-06-28T21:05:09Z\t/data/MSFT.csv\t2024-06-27\tline set aside\t"
                              "27-Jun-24,0,0,0,0\\twith a tab, a line feed\\n and a \\\\\n"
                              "2024-06-28T00:00:00Z\t/data/A\\tB.csv\t\tbad bar dropped\t\n"
                              "2024-06-28T21:05:09Z\t/data/MSFT.csv\t\tline set aside\tsecond\n");
    std::vector<JournalEntry> all = first;
    all.push_back(Entry("second"));
    // Reading undoes the escapes, so the entries compare equal to what was appended.
    EXPECT_EQ(ReadJournal(path), all);
}

// A line a crash cut short is passed over, and the next entry starts on a line of its own.
TEST(HealthJournalTest, LineCutShortIsPassedOver) {
    TempFolder folder;
    // The last line stops partway through a field, with no line feed.
    const auto path = folder.Write("health-journal.tsv", "Time\tFile\tDay\tEvent\tDetail\n"
                                                         "2024-06-28T21:05:09Z\t/data/MSFT.csv\t2024-0");
    std::string error;
    ASSERT_TRUE(AppendToJournal(path, {Entry("after")}, error)) << error;
    // Only the new entry reads back; the cut line is not an entry.
    EXPECT_EQ(ReadJournal(path), std::vector<JournalEntry>{Entry("after")});
    // A journal that does not exist reads as no entries.
    EXPECT_TRUE(ReadJournal(folder / "missing.tsv").empty());
}

// Past its size the journal keeps its newest whole lines under the header.
TEST(HealthJournalTest, TrimsToItsNewestLinesPastItsSize) {
    TempFolder folder;
    const auto path = folder / "health-journal.tsv";
    // Each entry's line is 60 bytes long: the tenth append takes the file past 600 bytes.
    const JournalSize size{.trimAbove = 600, .keep = 330};
    std::string error;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(AppendToJournal(path, {Entry("entry " + std::to_string(i))}, error, size)) << error;
    // Five 60-byte lines fit within keep's 330 bytes and six do not, so entries 5 to 9 remain.
    std::vector<JournalEntry> newest;
    for (int i = 5; i < 10; ++i)
        newest.push_back(Entry("entry " + std::to_string(i)));
    EXPECT_EQ(ReadJournal(path), newest);
    const std::string text = ReadFile(path);
    // The header is still first, and it is followed directly by a whole line rather than a
    // fragment.
    EXPECT_TRUE(text.starts_with("Time\tFile\tDay\tEvent\tDetail\n2024-06-28T21:05:09Z\t")) << text;
    ASSERT_TRUE(AppendToJournal(path, {Entry("after")}, error, size)) << error;
    EXPECT_EQ(ReadJournal(path).back(), Entry("after"));
}

TEST(HealthJournalTest, FolderThatCannotBeMadeFailsWithTheReason) {
    TempFolder folder;
    // A plain file sits where the journal's folder would have to be.
    folder.Write("file", "");
    std::string error;
    EXPECT_FALSE(AppendToJournal(folder / "file" / "health-journal.tsv", {Entry("x")}, error));
    // The reason is the system's text for the failure, given after the path that could not be
    // written.
    EXPECT_EQ(error,
              "cannot write " + (folder / "file" / "health-journal.tsv").string() + ": Not a directory");
}

} // namespace
} // namespace tessaly::test
