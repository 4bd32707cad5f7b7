// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/metastock_support.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/runrecord.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace tessaly {
namespace {

using metastock::FileState;

constexpr std::int64_t kSecond = 1000000000;

// A record of two data files, one holding its source's history.
metastock::RunRecord SomeRecord() {
    metastock::RunRecord record;
    record.year = 2026;
    record.folderInode = 77;
    record.folderDevice = 8;
    record.ignoresCase = true;
    metastock::DataFileShape shape{251, std::size_t{252} * 28, 20250102, 20261211, std::nullopt};
    shape.ends = metastock::DataFileEnds{
        {1765000000, 5}, 252, {1250102, 1.5f, 2.f, 1.f, 1.75f, 30.f, 0.f}, 64, 0x1234567890abcdefull};
    record.files[1] = {
        {{std::int64_t{252} * 28, 1765000000 * kSecond + 5, 1765000001 * kSecond, 12, 8}, shape},
        FileState{9000, 1764000000 * kSecond, 1764000000 * kSecond + 7, 13, 9}};
    record.files[256] = {{{28, 3, 4, 14, 8}, {1, 28, 0, 0, std::nullopt}}, std::nullopt};
    return record;
}

TEST(RunRecordTest, ReadsBackWhatWasWritten) {
    const metastock::RunRecord record = SomeRecord();
    const auto read = metastock::DecodeRunRecord(metastock::EncodeRunRecord(record));
    ASSERT_TRUE(read);
    EXPECT_EQ(metastock::EncodeRunRecord(*read), metastock::EncodeRunRecord(record));
    EXPECT_EQ(read->year, 2026);
    EXPECT_TRUE(read->ignoresCase);
    ASSERT_EQ(read->files.size(), 2u);
    const auto& first = read->files.at(1);
    EXPECT_EQ(first.source, record.files.at(1).source);
    EXPECT_EQ(first.data.state, record.files.at(1).data.state);
    ASSERT_TRUE(first.data.shape.ends);
    EXPECT_EQ(first.data.shape.ends->first, record.files.at(1).data.shape.ends->first);
    EXPECT_EQ(first.data.shape.ends->tailFingerprint, 0x1234567890abcdefull);
    EXPECT_EQ(first.data.shape.last, 20261211);
    EXPECT_FALSE(read->files.at(256).source);
    EXPECT_FALSE(read->files.at(256).data.shape.ends);
}

TEST(RunRecordTest, DamagedOrForeignBytesAreNoRecord) {
    const std::string good = metastock::EncodeRunRecord(SomeRecord());
    std::string flipped = good;
    flipped[60] = static_cast<char>(flipped[60] ^ 1);
    std::string longer = good;
    longer.insert(50, 156, 'x');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"one bit changed", flipped},
        {"an entry too many", longer},
        {"another program's file",
         std::string("EMASTER\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                     "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                     52)},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(metastock::DecodeRunRecord(bytes)) << what;
}

TEST(RunRecordTest, OnlyAFileLeftAloneBeforeTheRunIsSettled) {
    const std::int64_t begun = 1765000000 * kSecond + 500000000;
    const struct {
        const char* what;
        std::int64_t changed;
        bool settled;
    } cases[] = {
        {"an hour before", begun - 3600 * kSecond + 1, true},
        {"a tenth of a second before", begun - kSecond / 10, true},
        {"within a tick before", begun - kSecond / 200, false},
        {"after", begun + 1, false},
        {"a whole second a second before", 1764999999 * kSecond, false},
        {"a whole second a minute before", 1764999940 * kSecond, true},
    };
    for (const auto& [what, changed, settled] : cases)
        EXPECT_EQ(metastock::IsSettled({100, changed, changed, 1, 1}, begun), settled) << what;
}

// Conversions whose clock is an hour ahead, so that every file a test writes is settled by the next
// run; each run is compared with one into a twin folder that has no record, which takes the path of
// reading the files' ends that the record spares.
class RunRecordConversionTest : public ::testing::Test {
protected:
    static std::shared_ptr<const Clock> ClockAnHourAhead() {
        using namespace std::chrono;
        const auto now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
        return std::make_shared<test::FixedClock>(year_month_day{year{2026}, month{12}, day{11}}, now + 3600);
    }

    // A history of `days` days from 1 Sep 2026, the closes rising by `step`.
    static std::string Source(int days, double step) {
        std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
        const std::chrono::sys_days first = std::chrono::year{2026} / 9 / 1;
        for (int day = 0; day < days; ++day) {
            const std::chrono::year_month_day date(first + std::chrono::days(day));
            static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            char line[96];
            const double close = 20 + step * day;
            std::snprintf(line, sizeof line, "\r\n%u-%s-26,%.2f,%.2f,%.2f,%.2f,%d,%.2f",
                          static_cast<unsigned>(date.day()), months[static_cast<unsigned>(date.month()) - 1],
                          close - 0.5, close + 1, close - 1, close, 1000 + day, close);
            text += line;
        }
        return text;
    }

    // Sources of five securities, converted twice into each folder: the second run finds every
    // security up to date and leaves the record, which the twin folder then loses.
    void Prepare() {
        for (const auto& folder : {data_, withRecord_, without_})
            std::filesystem::remove_all(folder);
        std::filesystem::create_directories(data_);
        symbols_ = {"S0", "S1", "S2", "S3", "S4"};
        for (int i = 0; i < 5; ++i)
            test::WriteFile(SourceOf(i), Source(i < 3 ? 80 : 10, 0.25 + i));
        for (const auto& folder : {withRecord_, without_}) {
            Convert(folder);
            Convert(folder);
        }
        std::filesystem::remove(without_ / ".tessaly-run");
        ASSERT_TRUE(metastock::ReadRunRecord(withRecord_));
    }

    std::filesystem::path SourceOf(int i) const { return data_ / ("S" + std::to_string(i) + ".csv"); }

    ConversionReport Convert(const std::filesystem::path& folder) const {
        return ConvertToMetaStock(symbols_, data_, folder);
    }

    // The folder's files but its record, by name.
    static std::map<std::string, std::string> Files(const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename() != ".tessaly-run")
                files[entry.path().filename().string()] = test::ReadFile(entry.path());
        }
        return files;
    }

    static void ExpectSameReport(const ConversionReport& a, const ConversionReport& b) {
        EXPECT_EQ(a.converted, b.converted);
        EXPECT_EQ(a.skipped, b.skipped);
        EXPECT_EQ(a.notes, b.notes);
    }

    // The state of the record file, which is written again only when it would say something else.
    static FileState RecordState(const std::filesystem::path& folder) {
        struct stat info {};
        if (::stat((folder / ".tessaly-run").c_str(), &info) != 0)
            return {};
        return metastock::StateOf(info);
    }

    test::ScopedClock clock_{ClockAnHourAhead()};
    test::TempFolder work_;
    std::filesystem::path data_ = work_ / "data";
    std::filesystem::path withRecord_ = work_ / "with";
    std::filesystem::path without_ = work_ / "without";
    SymbolList symbols_;
};

TEST_F(RunRecordConversionTest, ReRunWithNothingNewChangesNoByteAndKeepsTheRecord) {
    Prepare();
    const auto before = Files(withRecord_);
    const FileState record = RecordState(withRecord_);
    ExpectSameReport(Convert(withRecord_), Convert(without_));
    EXPECT_EQ(Files(withRecord_), before);
    EXPECT_EQ(Files(without_), before);
    EXPECT_EQ(RecordState(withRecord_), record);
}

// Overwrites the last record's close of a data file with another value, keeping its size.
void ChangeLastClose(const std::filesystem::path& dataFile) {
    std::string bytes = test::ReadFile(dataFile);
    bytes[bytes.size() - 28 + 16] = static_cast<char>(bytes[bytes.size() - 28 + 16] ^ 0x10);
    test::WriteFile(dataFile, bytes);
}

// Changes one digit of a file's last line, keeping its size.
void ChangeLastDigit(const std::filesystem::path& file) {
    std::string bytes = test::ReadFile(file);
    bytes.back() = bytes.back() == '9' ? '8' : static_cast<char>(bytes.back() + 1);
    test::WriteFile(file, bytes);
}

TEST_F(RunRecordConversionTest, AnythingChangedSinceTheRecordIsLookedAtAsWithoutOne) {
    const auto none = [](const std::filesystem::path&) {};
    const struct Case {
        const char* what;
        // What happens to the sources and to both output folders, and then to the record alone.
        std::function<void(const std::filesystem::path& out)> change;
        std::function<void(const std::filesystem::path& out)> changeRecord;
        // The run puts the folder back as it was before the change.
        bool restores;
    } cases[] = {
        {"source touched", [&](const auto&) { ::utimensat(AT_FDCWD, SourceOf(0).c_str(), nullptr, 0); }, none,
         true},
        {"source rewritten in place, same size", [&](const auto&) { ChangeLastDigit(SourceOf(1)); }, none,
         false},
        {"source grown by a day", [&](const auto&) { test::WriteFile(SourceOf(2), Source(81, 2.25)); }, none,
         false},
        {"source replaced by another file",
         [&](const auto&) {
             test::WriteFile(work_ / "new.csv", Source(10, 1.5));
             std::filesystem::rename(work_ / "new.csv", SourceOf(3));
         },
         none, false},
        {"source removed", [&](const auto&) { std::filesystem::remove(SourceOf(4)); }, none, true},
        {"source added",
         [&](const auto&) {
             test::WriteFile(data_ / "S5.csv", Source(12, 1));
             if (symbols_.size() == 5)
                 symbols_.push_back("S5");
         },
         none, false},
        {"data file changed by another program", [](const auto& out) { ChangeLastClose(out / "F2.DAT"); },
         none, true},
        {"record damaged", [](const auto& out) { ChangeLastClose(out / "F1.DAT"); },
         [&](const auto&) {
             std::string bytes = test::ReadFile(withRecord_ / ".tessaly-run");
             bytes[100] = static_cast<char>(bytes[100] ^ 1);
             test::WriteFile(withRecord_ / ".tessaly-run", bytes);
         },
         true},
        {"record of another folder", [](const auto& out) { ChangeLastClose(out / "F3.DAT"); },
         [&](const auto&) {
             std::filesystem::copy_file(withRecord_ / ".tessaly-run", without_ / ".tessaly-run");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare();
        const auto before = Files(without_);
        c.change(withRecord_);
        c.change(without_);
        c.changeRecord(withRecord_);
        ExpectSameReport(Convert(withRecord_), Convert(without_));
        EXPECT_EQ(Files(withRecord_), Files(without_));
        EXPECT_EQ(Files(without_) == before, c.restores);
        // The next run finds what this one left, with the record this one left.
        ExpectSameReport(Convert(withRecord_), Convert(without_));
        EXPECT_EQ(Files(withRecord_), Files(without_));
        EXPECT_TRUE(metastock::ReadRunRecord(withRecord_));
    }
}

// A run killed after its files are in place but before its record is: the next run finds the last
// run's record, whose states are no longer the files', and converts as if there were none.
TEST_F(RunRecordConversionTest, RecordOfTheRunBeforeACrashIsNotBelieved) {
    Prepare();
    const std::string lastRecord = test::ReadFile(withRecord_ / ".tessaly-run");
    test::WriteFile(SourceOf(1), Source(81, 1.25));
    Convert(withRecord_);
    Convert(without_);
    test::WriteFile(withRecord_ / ".tessaly-run", lastRecord);
    ChangeLastClose(withRecord_ / "F2.DAT");
    ChangeLastClose(without_ / "F2.DAT");
    ExpectSameReport(Convert(withRecord_), Convert(without_));
    EXPECT_EQ(Files(withRecord_), Files(without_));
}

// A link in the record's place is not written through: whatever it points to stays as it was.
TEST_F(RunRecordConversionTest, LinkInTheRecordsPlaceIsLeftAlone) {
    Prepare();
    const std::filesystem::path outside = work_ / "outside";
    test::WriteFile(outside, "not a record");
    std::filesystem::remove(withRecord_ / ".tessaly-run");
    std::filesystem::create_symlink(outside, withRecord_ / ".tessaly-run");
    ChangeLastClose(withRecord_ / "F1.DAT");
    ChangeLastClose(without_ / "F1.DAT");
    ExpectSameReport(Convert(withRecord_), Convert(without_));
    EXPECT_EQ(Files(withRecord_), Files(without_));
    EXPECT_TRUE(std::filesystem::is_symlink(withRecord_ / ".tessaly-run"));
    EXPECT_EQ(test::ReadFile(outside), "not a record");
}

} // namespace
} // namespace tessaly
