// SPDX-License-Identifier: GPL-3.0-or-later
// A re-run with nothing new: a security that holds its source's history already is told from the
// ends of the two files, so the run reads no more than their heads and tails.
#include "core/base/clock.h"
#include "core/datafile/fileends.h"
#include "core/datafile/recordreader.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/metastockdates.h"
#include "core/metastock/metastockrun.h"
#include "core/metastock/plainrecord.h"

#include <ctime>
#include <fcntl.h>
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

// What the comparison needs of a source: its time, its first record's line and its last lines.
struct SourceEnds {
    bool open = false;
    timespec modified{};
    std::optional<std::string> firstRecord;
    TextFile::Tail tail;
};

// The ends as FileEnds reads them, of a file of any length.
SourceEnds EndsFromBothEnds(const std::filesystem::path& source) {
    const FileEnds read(source, kTailLines);
    SourceEnds ends{read.IsOpen(), read.Modified(), std::nullopt, read.Tail()};
    if (read.FirstRecord())
        ends.firstRecord = std::string(*read.FirstRecord());
    return ends;
}

// The same ends of a short source, read whole with one open, fstat and read; a longer one (or one
// that changes meanwhile) is read from both ends.
SourceEnds ReadSourceEnds(const std::filesystem::path& source) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {};
    }
    std::string text;
    if (info.st_size >= 0 && static_cast<std::size_t>(info.st_size) <= kWholeRead) {
        // One byte more than the file holds, so a read of exactly its size has met the end.
        text.resize(static_cast<std::size_t>(info.st_size) + 1);
        const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
        text.resize(got == info.st_size ? text.size() - 1 : 0);
    }
    ::close(fd);
    if (text.size() != static_cast<std::size_t>(info.st_size) || text.empty())
        return EndsFromBothEnds(source);
    SourceEnds ends{true, info.st_mtim, std::nullopt, {}};
    const std::string_view whole(text);
    if (const std::size_t firstBreak = whole.find('\n');
        firstBreak != std::string_view::npos && firstBreak + 1 < whole.size()) {
        std::string_view line = whole.substr(firstBreak + 1);
        line = line.substr(0, line.find('\n'));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ends.firstRecord = std::string(line);
    }
    TextFile::SplitTail(whole, 0, kTailLines, ends.tail);
    return ends;
}

// The records of the source's last lines, its header left out; nullopt when one of them is no
// readable record, which only the whole reading reports.
std::optional<std::vector<DataRecord>> TailRecords(const SourceEnds& ends, std::chrono::year currentYear) {
    std::vector<DataRecord> records;
    for (const TextFile::TailLine& line : ends.tail.lines) {
        if (line.offset == 0 || line.text.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        const auto record = SourceRecord(line.text, currentYear);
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
    const SourceEnds ends = ReadSourceEnds(source);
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
    const bool whole = ends.tail.reachesStart;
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
