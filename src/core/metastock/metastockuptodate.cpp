// SPDX-License-Identifier: GPL-3.0-or-later
// A re-run with nothing new: a security that holds its source's history already is told from the
// ends of the two files, so the run reads no more than their heads and tails.
#include "core/base/clock.h"
#include "core/datafile/fileends.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/regularfile.h"
#include "core/datafile/textlines.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/metastockdates.h"
#include "core/metastock/metastockrun.h"
#include "core/metastock/plainrecord.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// The last lines of a source compared with the data file's last records: a correction among the
// latest days shows there, and a short history is compared whole.
constexpr std::size_t kTailLines = 64;

// The record of one line of a source; nullopt for a line that is no readable record.
std::optional<DataRecord> SourceRecord(std::string_view line, std::chrono::year currentYear) {
    if (const auto plain = ConvertPlainLine(line, currentYear))
        return plain;
    const RecordLine record = SplitRecordLine(line);
    if (!IsReadableRecord(record))
        return std::nullopt;
    return ConvertRecord(record, currentYear);
}

// Modified strictly later: file times are coarse, and two writes a moment apart may share one.
bool IsNewer(const timespec& a, const timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// A source of at most this many bytes is read whole, its two ends at once.
constexpr std::size_t kWholeRead = 16384;

// What the comparison needs of a source: its time, its first record's line and its last lines
// but the header, which point into the text read.
struct SourceEnds {
    bool open = false;
    timespec modified{};
    std::optional<std::string_view> firstRecord;
    std::vector<std::string_view> lastLines;
    // The last lines begin with the file's first line (which is left out of them).
    bool reachesStart = false;
    // The bytes read of a short source or of a longer one's two ends, left as read rather than
    // cleared first.
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(kWholeRead + 1);
    TextFile::Tail tail;
    std::optional<std::string> firstLine;
};

// The ends as FileEnds reads them, of a file of any length.
void ReadBothEnds(const std::filesystem::path& source, SourceEnds& ends) {
    const FileEnds read(source, kTailLines);
    ends.open = read.IsOpen();
    ends.modified = read.Modified();
    if (read.FirstRecord())
        ends.firstRecord = ends.firstLine.emplace(*read.FirstRecord());
    ends.tail = read.Tail();
    ends.reachesStart = ends.tail.reachesStart;
    for (const TextFile::TailLine& line : ends.tail.lines) {
        if (line.offset != 0)
            ends.lastLines.emplace_back(line.text);
    }
}

// The last `count` lines of a whole file's `text` as TextFile::SplitTail splits them, but the first
// line, which is the header.
void SplitLastLines(std::string_view text, SourceEnds& ends) {
    std::size_t end = text.size();
    if (text[end - 1] == '\n')
        --end; // a line break after the last line ends it; it starts no new line
    std::array<std::size_t, kTailLines> starts; // newest first
    std::size_t found = 0;
    for (std::size_t position = end; found < kTailLines && position > 0; ++found) {
        // memrchr, which scans many bytes at a time, where rfind takes them one by one.
        const void* lineBreak = ::memrchr(text.data(), '\n', position);
        if (lineBreak == nullptr)
            break;
        position = static_cast<std::size_t>(static_cast<const char*>(lineBreak) - text.data());
        starts[found] = position + 1;
    }
    ends.reachesStart = found < kTailLines;
    ends.lastLines.resize(found);
    std::size_t lineEnd = end;
    for (std::size_t i = 0; i < found; ++i) {
        ends.lastLines[found - 1 - i] = WithoutCarriageReturn(text.substr(starts[i], lineEnd - starts[i]));
        lineEnd = starts[i] - 1;
    }
}

// The bytes of `fd` from `offset` into `bytes`, `size` of them; false when fewer were read.
bool ReadExactly(int fd, char* bytes, std::size_t size, off_t offset) {
    return ::pread(fd, bytes, size, offset) == static_cast<ssize_t>(size);
}

// The first record's line of a whole file's `text` or of its head, when the head holds all of it.
void FindFirstRecord(std::string_view text, bool whole, SourceEnds& ends) {
    const std::size_t firstBreak = text.find('\n');
    if (firstBreak == std::string_view::npos || firstBreak + 1 >= text.size())
        return;
    const std::string_view rest = text.substr(firstBreak + 1);
    const std::size_t end = rest.find('\n');
    if (whole || end != std::string_view::npos)
        ends.firstRecord = WithoutCarriageReturn(rest.substr(0, end));
}

// A source longer than a head and a tail of these sizes is read at its two ends alone, which hold
// the first record and the last lines of usual lengths; one whose lines are longer is read whole.
constexpr std::size_t kHeadRead = 512;
constexpr std::size_t kTailRead = 4096;

// The ends of a source of `size` bytes from a read of its head and one of its tail; false when they
// do not hold the first record and all the last lines.
bool ReadHeadAndTail(int fd, std::size_t size, SourceEnds& ends) {
    char* const head = ends.bytes.get();
    char* const tail = head + kHeadRead;
    if (!ReadExactly(fd, head, kHeadRead, 0) ||
        !ReadExactly(fd, tail, kTailRead, static_cast<off_t>(size - kTailRead)))
        return false;
    FindFirstRecord(std::string_view(head, kHeadRead), false, ends);
    SplitLastLines(std::string_view(tail, kTailRead), ends);
    if (ends.firstRecord && !ends.reachesStart)
        return true;
    ends.firstRecord.reset();
    ends.lastLines.clear();
    return false;
}

// The same ends of a short source, read whole (or at its two ends) with one open, fstat and read
// each; a longer one (or one that changes meanwhile) is read from both ends as FileEnds reads them.
void ReadSourceEnds(const std::filesystem::path& source, SourceEnds& ends) {
    struct stat info {};
    const Result<int, OpenError> opened = OpenRegularFileToRead(source, info);
    if (!opened)
        return;
    const int fd = opened.Value();
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    bool read = size > kHeadRead + kTailRead && ReadHeadAndTail(fd, size, ends);
    // One byte more than the file holds, so a read of exactly its size has met the end.
    if (!read && size > 0 && size <= kWholeRead) {
        read = ::pread(fd, ends.bytes.get(), size + 1, 0) == static_cast<ssize_t>(size);
        if (read) {
            FindFirstRecord(std::string_view(ends.bytes.get(), size), true, ends);
            SplitLastLines(std::string_view(ends.bytes.get(), size), ends);
        }
    }
    ::close(fd);
    if (!read) {
        ReadBothEnds(source, ends);
        return;
    }
    ends.open = true;
    ends.modified = info.st_mtim;
}

// The records of the source's last lines; nullopt when one of them is no readable record, which
// only the whole reading reports.
std::optional<std::vector<DataRecord>> TailRecords(const SourceEnds& ends, std::chrono::year currentYear) {
    std::vector<DataRecord> records;
    records.reserve(ends.lastLines.size());
    for (const std::string_view line : ends.lastLines) {
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        const auto record = SourceRecord(line, currentYear);
        if (!record)
            return std::nullopt;
        records.push_back(*record);
    }
    return records;
}

} // namespace

// Up to date when the source has not changed since the data file was written (or the folder was
// copied), its first record is the data file's first one and its last lines are the data file's last
// records, and the master files' dates are theirs. Anything else (a source rewritten since, a record
// changed in the folder, dates behind after a crash) takes the whole reading and comparison of Update.
// The data file's side comes from what the folder's check read of it when it kept that.
bool MetaStockRun::IsUpToDate(const MetaStockSecurity& listed, const std::filesystem::path& source) const {
    if (metastock::UpperLetter(listed.periodicity) != 'D')
        return false;
    SourceEnds ends;
    ReadSourceEnds(source, ends);
    if (!ends.open)
        return false;
    const std::chrono::year currentYear = Clock::Instance().Today().year();
    const auto tail = TailRecords(ends, currentYear);
    if (!ends.firstRecord || !tail || tail->empty())
        return false;
    const auto first = SourceRecord(*ends.firstRecord, currentYear);
    if (!first || listed.firstDate != metastock::LongDate(first->date) ||
        listed.lastDate != metastock::LongDate(tail->back().date))
        return false;
    const bool whole = ends.reachesStart;
    const auto kept = ends_.find(listed.fileNumber);
    if (kept == ends_.end() || kept->second.tailCount != tail->size())
        return HoldsTail(listed, *first, *tail, whole, ends.modified);
    const metastock::DataFileEnds& stored = kept->second;
    return !IsNewer(ends.modified, stored.modified) && stored.slots >= 2 && *first == stored.first &&
           metastock::TailFingerprint(*tail) == stored.tailFingerprint &&
           (!whole || stored.slots == tail->size() + 1);
}

bool MetaStockRun::HoldsTail(const MetaStockSecurity& listed, const DataRecord& first,
                             const std::vector<DataRecord>& tail, bool whole,
                             const timespec& sourceModified) const {
    // A data file that is a link or no file is left to the whole reading, which says why.
    metastock::DataFile data;
    if (!data.OpenToRead(library_.DataFilePath(listed.fileNumber)) ||
        IsNewer(sourceModified, data.Modified()))
        return false;
    const auto storedFirst = data.Read(1);
    const auto storedLast = data.ReadLast(tail.size());
    return storedFirst && storedLast && first == *storedFirst && *storedLast == tail &&
           (!whole || data.Slots() == tail.size() + 1);
}

} // namespace tessaly
