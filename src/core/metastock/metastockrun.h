// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/skippedsymbol.h"
#include "core/datafile/folderlock.h"
#include "core/metastock/metalib.h"
#include "core/metastock/runrecord.h"
#include "core/metastock/sourcereadahead.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaly {

// One conversion run into one MetaStock folder: the folder locked, opened (or made, when it has no
// master files yet) and checked once, then every symbol converted into it.
class MetaStockRun {
public:
    explicit MetaStockRun(std::filesystem::path folder)
        : folder_(std::move(folder))
        , begun_(metastock::RunBeginning()) {}
    ~MetaStockRun() { library_.CloseFolder(); }
    MetaStockRun(const MetaStockRun&) = delete;
    MetaStockRun& operator=(const MetaStockRun&) = delete;

    // Converts `dataFolder`/SYMBOL.csv; returns why it was skipped, or nullopt when converted.
    // `upcoming` are the symbols to be converted next, whose data files may be read meanwhile.
    std::optional<std::string> Convert(std::string_view symbol, const std::filesystem::path& dataFolder,
                                       std::span<const std::string> upcoming = {});
    // Puts every file the run wrote in place (they wait under temporary names until then) and
    // returns the symbols whose records could not be written after all, with the reason.
    SkippedSymbols Finish();
    // Remarks on securities converted, such as lines passed over.
    const std::vector<std::string>& Notes() const { return notes_; }

private:
    // Why the folder is left alone, or nullopt when it is ready.
    std::optional<std::string> Open();
    // The record the last run left, when it is of this folder and this year.
    void ReadRecord();
    // Leaves the record of this run for the next one; see runrecord.h.
    void WriteRecord() const;
    bool Recorded(std::uint32_t number, const metastock::KnownShape& seen) const;
    std::optional<metastock::FileState> HeldSource(std::uint32_t number,
                                                   const metastock::KnownShape& seen) const;
    bool RecordUnchanged() const;
    // The state of the output folder itself; nullopt when it cannot be looked at.
    std::optional<metastock::FileState> StateOfFolder() const;
    // The data file of `symbol` in `dataFolder`, as FindSecurityFile finds it, and its state.
    static std::optional<std::filesystem::path> FindSource(std::string_view symbol,
                                                           const std::filesystem::path& dataFolder,
                                                           std::optional<metastock::FileState>& state);
    // Whether the last run's record tells that the listed security holds the history of the source
    // now in `source`'s state: both files are as that run left them.
    bool HeldByRecord(const MetaStockSecurity& listed, const metastock::FileState& source) const;
    std::optional<std::string> ReadSource(const std::filesystem::path& source, const SourceRecords& read);
    SourceRecords ReadRecords(std::string_view symbol, const std::filesystem::path& source,
                              const std::filesystem::path& dataFolder, std::span<const std::string> upcoming);
    std::optional<std::string> Update(std::string_view symbol, const MetaStockSecurity& listed,
                                      const std::vector<DataRecord>& records);
    std::optional<std::string> RefreshDates(std::string_view symbol, const std::vector<DataRecord>& records);
    // Whether the listed security already holds the history of `source`, told from the ends of
    // both files alone; see metastockuptodate.cpp.
    bool IsUpToDate(const MetaStockSecurity& listed, const std::filesystem::path& source) const;
    // The same comparison with the data file read again, for ends the check did not keep.
    bool HoldsTail(const MetaStockSecurity& listed, const DataRecord& first,
                   const std::vector<DataRecord>& tail, bool whole, const timespec& sourceModified) const;

    std::filesystem::path folder_;
    MetaLib library_;
    FolderLock lock_;
    // Open()'s answer, once it was asked.
    std::optional<std::optional<std::string>> opened_;
    std::vector<std::string> notes_;
    // The symbols converted so far by their stored form in upper case, with their data files.
    std::map<std::string, std::pair<std::string, std::filesystem::path>> converted_;
    // The symbols whose records wait for Finish(), by the name of their data file.
    std::map<std::string, std::string> waiting_;
    // Made once the folder is open and a symbol needs its data file read, so a re-run that finds
    // every security up to date reads nothing ahead.
    std::optional<SourceReadAhead> readAhead_;
    // The ends of the listed data files as the folder's check on opening read them, by file number;
    // an entry goes when the run writes its file.
    std::unordered_map<std::uint32_t, metastock::DataFileEnds> ends_;
    // When the run began, before it looked at any file; see metastock::IsSettled.
    std::int64_t begun_ = 0;
    // The record the last run left, which the folder's check takes the shapes of unchanged data
    // files from, and the shapes and states of the listed data files the check gave.
    std::optional<metastock::RunRecord> record_;
    metastock::KnownShapes seen_;
    // Whether the folder's file system ignores the case of names.
    bool ignoresCase_ = false;
    // The states of the sources whose history the run found or put in their data files, by file
    // number, and the data files the run wrote.
    std::unordered_map<std::uint32_t, metastock::FileState> held_;
    std::set<std::uint32_t> written_;
};

} // namespace tessaly
