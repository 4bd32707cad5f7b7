// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/metastockrun.h"

#include "core/base/clock.h"
#include "core/base/trim.h"
#include "core/datafile/atomicfile.h"
#include "core/datafile/durablebatch.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/textfile.h"
#include "core/metastock/foldernames.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

constexpr Periodicity kPeriodicity = Periodicity::Daily;

std::string WriteFailure(std::string_view symbol) {
    return "cannot write the records of " + std::string(symbol);
}

// Equal within single-precision rounding.
bool SameValue(float a, float b) {
    return std::fabs(a - b) <= 1e-6f * std::max(std::fabs(a), std::fabs(b));
}

bool SameRecord(const DataRecord& a, const DataRecord& b) {
    return a.date == b.date && SameValue(a.open, b.open) && SameValue(a.high, b.high) &&
           SameValue(a.low, b.low) && SameValue(a.close, b.close) && SameValue(a.volume, b.volume) &&
           SameValue(a.openInterest, b.openInterest);
}

// The form a symbol is stored in: its first 14 characters.
std::string_view StoredForm(std::string_view symbol) {
    return symbol.substr(0, std::min(symbol.size(), metastock::kSymbolWidth));
}

// Whether the listed security is the one of `symbol` (as typed, or as its data file `source` names
// it): the stored symbol must be the same to the letter, and for a symbol longer than the stored 14
// characters the name (the symbol cut to the name's width) must match as well.
bool IsSameSecurity(const MetaStockSecurity& listed, std::string_view symbol,
                    const std::filesystem::path& source) {
    const std::string stem = source.stem().string();
    if (listed.symbol != StoredForm(symbol) && listed.symbol != StoredForm(stem))
        return false;
    if (symbol.size() <= metastock::kSymbolWidth)
        return true;
    const std::size_t width = listed.inXmaster ? metastock::kXmasterNameWidth : metastock::kMasterNameWidth;
    return EqualsIgnoringCase(listed.name, symbol.substr(0, width));
}

std::string CollisionReason(std::string_view other, std::string_view symbol) {
    const bool caseOnly = EqualsIgnoringCase(other, symbol);
    return "collision with " + std::string(other) +
           (caseOnly ? ": symbols differing only in case are one security in a MetaStock folder"
                     : ": a MetaStock folder keeps only the first 14 characters of a symbol");
}

// A stored history that the source no longer holds as it is (extended backwards, re-adjusted after a
// split or dividend, corrected anywhere) is rewritten from the source. Both are in date order and
// already read, so every stored record is compared in one walk along them.
bool NeedsRewrite(const std::vector<DataRecord>& stored, const std::vector<DataRecord>& records) {
    if (stored.empty() || records.front().date < stored.front().date)
        return true;
    auto next = records.begin();
    for (const DataRecord& wanted : stored) {
        next = std::lower_bound(next, records.end(), wanted.date,
                                [](const DataRecord& r, std::int32_t date) { return r.date < date; });
        if (next == records.end() || !SameRecord(*next, wanted))
            return true;
    }
    return false;
}

// Where the mark of a temporary file this program names starts: AtomicFile's ".MASTER.tmp-XXXXXXXX"
// or, left by earlier versions, ".F3.DAT.new-PID"; npos for any other name.
std::size_t TemporaryMark(std::string_view name) {
    if (AtomicFile::IsTemporaryName(name))
        return name.rfind(".tmp-");
    const std::size_t mark = name.rfind(".new-");
    if (!name.starts_with('.') || mark == std::string_view::npos || mark + 5 == name.size())
        return std::string_view::npos;
    const std::string_view pid = name.substr(mark + 5);
    return std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })
               ? mark
               : std::string_view::npos;
}

// Removes the temporary files a killed run left behind (".F3.DAT.tmp-XXXXXXXX", ".MASTER.tmp-XXXXXXXX",
// ".case.tmp-XXXXXXXX" of the probe for a folder that ignores case, "..tessaly-run.tmp-XXXXXXXX" of
// the run's record, an earlier version's ".F3.DAT.new-PID");
// called with the folder locked, so no other run is writing them.
void RemoveLeftovers(const std::filesystem::path& folder) {
    std::error_code error;
    for (const std::string& name : metastock::EntryNames(folder).value_or(std::vector<std::string>{})) {
        const std::size_t mark = TemporaryMark(name);
        if (mark == std::string::npos || mark < 2)
            continue;
        const std::string_view base = std::string_view(name).substr(1, mark - 1);
        if (metastock::DataFileNumber(base) || EqualsIgnoringCase(base, "MASTER") ||
            EqualsIgnoringCase(base, "EMASTER") || EqualsIgnoringCase(base, "XMASTER") || base == "case" ||
            base == metastock::kRunRecordName)
            std::filesystem::remove(folder / name, error);
    }
}

} // namespace

std::optional<std::string> MetaStockRun::Open() {
    const std::string cannotOpen = "cannot open MetaStock folder " + folder_.string() + ": ";
    // A new folder is built whole beside its place and renamed into it, so a kill leaves none or one
    // that opens.
    std::error_code error;
    if (!std::filesystem::exists(folder_, error)) {
        if (const MetaStockResult created = library_.CreateFolder(folder_); !created)
            return created.Error().text;
    }
    if (lock_.TryLock(folder_) != FolderLock::Result::Locked)
        return lock_.Error();
    RemoveLeftovers(folder_);
    // An existing folder is given the master files it lacks; one whose files do not open is somebody's
    // damaged folder and is left as it is (see CreateFolder).
    if (const MetaStockResult created = library_.CreateFolder(folder_); !created)
        return cannotOpen + created.Error().text;
    if (const MetaStockResult opened = library_.OpenFolder(folder_); !opened)
        return cannotOpen + opened.Error().text;
    // The folder is locked: its data files change only by this run, under the names it lists now.
    library_.ListDataFileNames();
    ReadRecord();
    const metastock::KnownShapes known = record_ ? metastock::ShapesOf(*record_) : metastock::KnownShapes{};
    for (const MetaStockProblem& problem : library_.CheckFolder(ends_, known, seen_))
        if (problem.blocksWrites)
            return "MetaStock folder " + folder_.string() + " is damaged (" + problem.text +
                   "); tessaly-cli metastock check tells more";
    if (const MetaStockResult synced = library_.SyncMasterWithEmaster(); !synced)
        return cannotOpen + synced.Error().text;
    // In a folder that ignores case every file is put in place at once, as the ASCII outputs are.
    ignoresCase_ = record_ ? record_->ignoresCase : FolderIgnoresCase(folder_);
    if (!ignoresCase_)
        library_.BeginBatch();
    return std::nullopt;
}

SkippedSymbols MetaStockRun::Finish() {
    SkippedSymbols failed;
    const std::vector<std::string> failures = library_.CommitBatch();
    for (const std::string& failure : failures) {
        const auto waiting = waiting_.find(failure.substr(0, failure.find(':')));
        if (waiting != waiting_.end())
            failed.push_back({waiting->second, WriteFailure(waiting->second) + ": " + failure});
    }
    // A master file that failed leaves every security of the run unlisted or with its old dates.
    if (!failures.empty() && failed.empty()) {
        for (const auto& [file, symbol] : waiting_)
            failed.push_back({symbol, WriteFailure(symbol) + ": " + failures.front()});
    }
    waiting_.clear();
    if (failures.empty() && opened_ && !*opened_)
        WriteRecord();
    return failed;
}

SourceRecords MetaStockRun::ReadRecords(std::string_view symbol, const std::filesystem::path& source,
                                        const std::filesystem::path& dataFolder,
                                        std::span<const std::string> upcoming) {
    const bool open = opened_ && !*opened_;
    if (open && !upcoming.empty()) {
        if (!readAhead_)
            readAhead_.emplace(Clock::Instance().Today().year());
        readAhead_->Expect(upcoming.first(std::min(upcoming.size(), readAhead_->Depth())), dataFolder);
    }
    if (readAhead_)
        return readAhead_->Take(symbol, source);
    return ReadSourceRecords(source, Clock::Instance().Today().year());
}

std::optional<std::string> MetaStockRun::ReadSource(const std::filesystem::path& source,
                                                    const SourceRecords& read) {
    const std::vector<DataRecord>& records = read.records;
    if (!read.opened)
        return "no data file";
    if (read.unreadable > 0)
        notes_.push_back(
            UnreadableLinesMessage(static_cast<std::size_t>(read.unreadable), source.filename().string()));
    if (records.empty())
        return "no records in " + source.filename().string();
    const auto notRising = std::adjacent_find(records.begin(), records.end(),
                                              [](const auto& a, const auto& b) { return a.date >= b.date; });
    if (notRising != records.end())
        return "dates out of order or repeated in " + source.filename().string();
    return std::nullopt;
}

std::optional<std::string> MetaStockRun::Convert(std::string_view symbol,
                                                 const std::filesystem::path& dataFolder,
                                                 std::span<const std::string> upcoming) {
    if (symbol.empty())
        return "empty symbol";
    std::optional<metastock::FileState> state;
    const auto source = FindSource(symbol, dataFolder, state);
    if (!source)
        return "no data file";
    const std::string key = ToUpperAscii(StoredForm(symbol));
    if (const auto earlier = converted_.find(key); earlier != converted_.end()) {
        if (earlier->second.second != *source)
            return CollisionReason(earlier->second.first, symbol);
        return std::nullopt; // the same data file named twice
    }
    // Once the folder is open, a security that holds its source's history already costs the two
    // files' ends, not a reading of the whole source.
    if (opened_ && !*opened_) {
        const auto listed = library_.LookupSecurity(symbol);
        if (listed && IsSameSecurity(*listed, symbol, *source) &&
            ((state && HeldByRecord(*listed, *state)) || IsUpToDate(*listed, *source))) {
            converted_[key] = {std::string(symbol), *source};
            if (state)
                held_.insert_or_assign(listed->fileNumber, *state);
            return std::nullopt;
        }
    }
    SourceRecords read = ReadRecords(symbol, *source, dataFolder, upcoming);
    if (auto reason = ReadSource(*source, read))
        return reason;
    const std::vector<DataRecord>& records = read.records;
    // The folder is opened for the first symbol that has records to give it, so a run with none
    // leaves the output folder as it found it.
    if (!opened_)
        opened_ = Open();
    if (*opened_)
        return **opened_;
    const auto listed = library_.LookupSecurity(symbol);
    if (listed && !IsSameSecurity(*listed, symbol, *source))
        return CollisionReason(listed->symbol.size() < symbol.size() ? listed->name : listed->symbol, symbol);
    converted_[key] = {std::string(symbol), *source};
    if (!listed) {
        if (const MetaStockResult added =
                library_.AddSecurityWithRecords(symbol, symbol, kPeriodicity, records);
            !added)
            return "cannot add to MetaStock folder " + folder_.string() + ": " + added.Error().text;
    } else if (auto reason = Update(symbol, *listed, records)) {
        return reason;
    }
    if (const auto added = library_.LookupSecurity(symbol)) {
        waiting_[added->fileName] = symbol;
        if (!listed)
            written_.insert(added->fileNumber);
        // A source with lines passed over is read whole again, so its note is told again.
        if (state && read.unreadable == 0)
            held_.insert_or_assign(added->fileNumber, *state);
    }
    return std::nullopt;
}

std::optional<std::string> MetaStockRun::Update(std::string_view symbol, const MetaStockSecurity& listed,
                                                const std::vector<DataRecord>& records) {
    ends_.erase(listed.fileNumber);
    if (const MetaStockResult found = library_.FindSecurity(symbol); !found) {
        const auto path = library_.DataFilePath(listed.fileNumber);
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !std::filesystem::is_symlink(path, error))
            return "data file missing: " + path.string();
        return "data file damaged: " + found.Error().text;
    }
    const auto read = library_.ReadRecords();
    if (!read)
        return "data file damaged: " + listed.fileName;
    const std::vector<DataRecord>& stored = read.Value();
    std::vector<DataRecord> wanted;
    if (NeedsRewrite(stored, records)) {
        // Beyond the name's width the folder cannot tell two symbols apart: a history that differs
        // may be another security's, so it is reported rather than overwritten.
        const std::size_t width =
            listed.inXmaster ? metastock::kXmasterNameWidth : metastock::kMasterNameWidth;
        if (symbol.size() > width && !stored.empty())
            return "collision with " + listed.name + ": a MetaStock folder keeps only the first " +
                   std::to_string(width) + " characters of a long symbol, and the stored history differs";
        wanted = records;
    } else if (records.back().date > stored.back().date) {
        wanted = stored;
        for (const DataRecord& record : records)
            if (record.date > stored.back().date)
                wanted.push_back(record);
    }
    if (!wanted.empty())
        written_.insert(listed.fileNumber);
    if (const MetaStockResult replaced = wanted.empty() ? MetaStockResult{} : library_.ReplaceRecords(wanted);
        !replaced)
        return WriteFailure(symbol) + ": " + replaced.Error().text;
    library_.CloseSecurity();
    return RefreshDates(symbol, wanted.empty() ? stored : wanted);
}

// The master files' first and last dates of the security, as its data file now holds them; a
// re-run after a crash between the data file and the master files mends them here.
std::optional<std::string> MetaStockRun::RefreshDates(std::string_view symbol,
                                                      const std::vector<DataRecord>& records) {
    const auto listed = library_.LookupSecurity(symbol);
    const std::int32_t first = records.front().date;
    const std::int32_t last = records.back().date;
    if (listed && listed->firstDate == metastock::LongDate(first) &&
        listed->lastDate == metastock::LongDate(last) &&
        metastock::UpperLetter(listed->periodicity) == PeriodicityLetter(kPeriodicity))
        return std::nullopt;
    if (const MetaStockResult updated = library_.UpdateSecurityDates(symbol, first, last, kPeriodicity);
        !updated)
        return WriteFailure(symbol) + ": " + updated.Error().text;
    return std::nullopt;
}

} // namespace tessaly
