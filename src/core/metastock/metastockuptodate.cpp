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

// The records of the source's last lines, its header left out; nullopt when one of them is no
// readable record, which only the whole reading reports.
std::optional<std::vector<DataRecord>> TailRecords(const FileEnds& ends, std::chrono::year currentYear) {
    std::vector<DataRecord> records;
    for (const TextFile::TailLine& line : ends.Tail().lines) {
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
    const FileEnds ends(source, kTailLines);
    if (!ends.IsOpen())
        return false;
    const std::chrono::year currentYear = Clock::Instance().Today().year();
    const auto tail = TailRecords(ends, currentYear);
    if (!ends.FirstRecord() || !tail || tail->empty())
        return false;
    const auto first = SourceRecord(*ends.FirstRecord(), currentYear);
    if (!first || listed.firstDate != metastock::LongDate(first->date) ||
        listed.lastDate != metastock::LongDate(tail->back().date))
        return false;
    const bool whole = ends.Tail().reachesStart;
    const auto kept = ends_.find(listed.fileNumber);
    if (kept == ends_.end() || kept->second.tailCount != tail->size())
        return HoldsTail(listed, *first, *tail, whole, ends.Modified());
    const metastock::DataFileEnds& stored = kept->second;
    return !IsNewer(ends.Modified(), stored.modified) && stored.slots >= 2 && *first == stored.first &&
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
