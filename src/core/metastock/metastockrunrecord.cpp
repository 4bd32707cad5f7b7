// SPDX-License-Identifier: GPL-3.0-or-later
// The run's record: read when the folder is opened, used for each security asked for, and left for
// the next run once the run's files are in place.
#include "core/base/clock.h"
#include "core/datafile/atomicfile.h"
#include "core/datafile/securityfiles.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/metastockrun.h"

#include <sys/stat.h>

namespace tessaly {

namespace {

std::optional<metastock::FileState> StateOfPath(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return metastock::StateOf(info);
}

std::int32_t CurrentYear() {
    return static_cast<std::int32_t>(Clock::Instance().Today().year());
}

} // namespace

// A record of another year (whose sources' two-digit years may read otherwise) or of another folder
// (a copy, whose files are other files) is passed over, as a damaged one is.
void MetaStockRun::ReadRecord() {
    record_ = metastock::ReadRunRecord(folder_);
    const auto folder = StateOfFolder();
    if (record_ && (record_->year != CurrentYear() || !folder || record_->folderInode != folder->inode ||
                    record_->folderDevice != folder->device))
        record_.reset();
}

// Whether the record keeps the data file of `number` as the check saw it: a file the run did not
// write, in a state settled when the run began.
bool MetaStockRun::Recorded(std::uint32_t number, const metastock::KnownShape& seen) const {
    return !written_.contains(number) && metastock::IsSettled(seen.state, begun_);
}

// The source the data file of `number` is recorded holding: the one the run found it holding, or
// else the one the last run's record gave while the data file is as that run saw it.
std::optional<metastock::FileState> MetaStockRun::HeldSource(std::uint32_t number,
                                                             const metastock::KnownShape& seen) const {
    if (const auto held = held_.find(number);
        held != held_.end() && metastock::IsSettled(held->second, begun_))
        return held->second;
    if (record_) {
        const auto last = record_->files.find(number);
        if (last != record_->files.end() && last->second.data.state == seen.state)
            return last->second.source;
    }
    return std::nullopt;
}

// Whether the record this run would leave says what the last one says.
bool MetaStockRun::RecordUnchanged() const {
    if (!record_)
        return false;
    std::size_t kept = 0;
    for (const auto& [number, seen] : seen_) {
        if (!Recorded(number, seen))
            continue;
        const auto last = record_->files.find(number);
        if (last == record_->files.end() || last->second.data.state != seen.state ||
            last->second.source != HeldSource(number, seen))
            return false;
        ++kept;
    }
    return kept == record_->files.size();
}

// The record holds every listed data file the run did not write whose state was settled when the run
// began, with the source it holds (see HeldSource). A record that would say what the last one says
// is not written again, nor one that would hold nothing (as after a first conversion, whose files are
// all new): a folder that gave the run nothing to spare the next one gets no record.
void MetaStockRun::WriteRecord() const {
    const auto folder = StateOfFolder();
    if (!folder || RecordUnchanged())
        return;
    metastock::RunRecord next;
    next.year = CurrentYear();
    next.folderInode = folder->inode;
    next.folderDevice = folder->device;
    next.ignoresCase = ignoresCase_;
    for (const auto& [number, seen] : seen_) {
        if (Recorded(number, seen))
            next.files.emplace(number, metastock::RunRecord::Entry{seen, HeldSource(number, seen)});
    }
    if (next.files.empty())
        return;
    // Whatever else took the record's name (a link, a folder) is left alone: the record is only
    // ever a file of its own.
    const std::filesystem::path path = folder_ / metastock::kRunRecordName;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return;
    AtomicFile::WriteWhole(path, metastock::EncodeRunRecord(next));
}

std::optional<metastock::FileState> MetaStockRun::StateOfFolder() const {
    struct stat info {};
    if (::stat(folder_.c_str(), &info) != 0)
        return std::nullopt;
    return metastock::StateOf(info);
}

std::optional<std::filesystem::path> MetaStockRun::FindSource(std::string_view symbol,
                                                              const std::filesystem::path& dataFolder,
                                                              std::optional<metastock::FileState>& state) {
    if (!IsSafeSymbol(symbol))
        return std::nullopt;
    std::filesystem::path exact = dataFolder / (std::string(symbol) + ".csv");
    if ((state = StateOfPath(exact)))
        return exact;
    auto found = FindSecurityFile(dataFolder, symbol);
    if (found)
        state = StateOfPath(*found);
    return found;
}

bool MetaStockRun::HeldByRecord(const MetaStockSecurity& listed, const metastock::FileState& source) const {
    if (!record_ || written_.contains(listed.fileNumber) || metastock::UpperLetter(listed.periodicity) != 'D')
        return false;
    const auto last = record_->files.find(listed.fileNumber);
    const auto seen = seen_.find(listed.fileNumber);
    if (last == record_->files.end() || seen == seen_.end() || last->second.source != source ||
        last->second.data.state != seen->second.state)
        return false;
    const metastock::DataFileShape& shape = seen->second.shape;
    return shape.first != 0 && listed.firstDate == shape.first && listed.lastDate == shape.last;
}

} // namespace tessaly
