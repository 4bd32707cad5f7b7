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

#include <sys/stat.h>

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
bool IsNewer(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec > b.st_mtim.tv_sec ||
           (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec);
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
bool MetaStockRun::IsUpToDate(const MetaStockSecurity& listed, const std::filesystem::path& source) const {
    if (metastock::UpperLetter(listed.periodicity) != 'D')
        return false;
    const std::filesystem::path path = library_.DataFilePath(listed.fileNumber);
    struct stat sourceInfo {};
    struct stat dataInfo {};
    if (::stat(source.c_str(), &sourceInfo) != 0 || ::lstat(path.c_str(), &dataInfo) != 0 ||
        !S_ISREG(dataInfo.st_mode) || IsNewer(sourceInfo, dataInfo))
        return false;
    const FileEnds ends(source, kTailLines);
    const std::chrono::year currentYear = Clock::Instance().Today().year();
    const auto tail = TailRecords(ends, currentYear);
    if (!ends.FirstRecord() || !tail || tail->empty())
        return false;
    const auto first = SourceRecord(*ends.FirstRecord(), currentYear);
    metastock::DataFile data;
    DataRecord storedFirst;
    std::vector<DataRecord> storedLast;
    if (!first || !data.Open(path, false) || !data.Read(1, storedFirst) ||
        !data.ReadLast(tail->size(), storedLast))
        return false;
    const bool whole = ends.Tail().reachesStart;
    return *first == storedFirst && storedLast == *tail && (!whole || data.Slots() == tail->size() + 1) &&
           listed.firstDate == metastock::LongDate(first->date) &&
           listed.lastDate == metastock::LongDate(tail->back().date);
}

} // namespace tessaly
