// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/durablebatch.h"
#include "core/datafile/periodicity.h"
#include "core/metastock/datafile.h"
#include "core/metastock/foldercheck.h"
#include "core/metastock/masterdirectory.h"
#include "core/metastock/metastockerror.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly {

// A MetaStock database folder: MASTER and EMASTER list up to 255 securities, XMASTER those beyond,
// and every security has a data file Fn.DAT (n up to 255) or Fn.MWD. One object serves one folder at
// a time and one security's data file within it. Operations that can fail say why in their result.
//
// MetaLib coordinates the folder's master files (metastock::MasterDirectory), the data file in hand
// (metastock::DataFile) and the folder's check (metastock::CheckFolder). Every change is written
// through to disk before the operation returns, each file replaced whole, so a crash leaves every
// file as it was or as it should be. Data files are written before the master files that list them.
// No write follows a symbolic link out of the folder, and no data file listed for two securities is
// written.
class MetaLib {
public:
    MetaLib();
    ~MetaLib();
    MetaLib(const MetaLib&) = delete;
    MetaLib& operator=(const MetaLib&) = delete;

    // The folder and the conversion's operations.
    MetaStockResult OpenFolder(const std::filesystem::path& folder);
    // Makes `folder` a MetaStock folder crash-safe; see metastock::CreateFolder.
    MetaStockResult CreateFolder(const std::filesystem::path& folder);
    void CloseFolder();
    MetaStockResult AddSecurity(std::string_view symbol, std::string_view name, Periodicity periodicity);
    MetaStockResult FindSecurity(std::string_view symbol);
    void CloseSecurity();
    // Adds a record after the last one of the current data file.
    MetaStockResult AddRecord(const DataRecord& record);
    // Writes over the last record; a file without records has none to write over.
    MetaStockResult UpdateLastRecord(const DataRecord& record);
    // The date of the current data file's first or last record; 0 when it holds none.
    Result<std::int32_t, MetaStockError> FirstRecordDate();
    Result<std::int32_t, MetaStockError> LastRecordDate();
    MetaStockResult UpdateSecurityDates(std::string_view symbol, std::int32_t first, std::int32_t last,
                                        Periodicity periodicity);

    // Maintenance.
    // Adds a security with master dates (YYYYMMDD) and no records; the new data file.
    Result<std::filesystem::path, MetaStockError> AddSecurityWithDates(std::string_view symbol,
                                                                       std::string_view name,
                                                                       Periodicity periodicity,
                                                                       std::int32_t first, std::int32_t last);
    MetaStockResult ChangeSecurity(std::string_view symbol, std::string_view newName,
                                   std::string_view newSymbol);
    MetaStockResult DeleteSecurity(std::string_view symbol);
    MetaStockResult DeleteSecurityByFile(std::string_view fileName);
    MetaStockResult FindSecurityByName(std::string_view name);
    MetaStockResult FindSecurityForWrite(std::string_view symbol, bool create);
    // Writes `record` over the first record of date; NoSuchRecord when there is none.
    MetaStockResult UpdateRecord(std::int32_t date, const DataRecord& record);
    // Deletes the first record of date; NoSuchRecord when there is none.
    MetaStockResult DeleteRecord(std::int32_t date);
    // Deletes the first record of every date from `from` to `to`; a range without records is no error.
    MetaStockResult DeleteRecords(std::int32_t from, std::int32_t to);
    const std::filesystem::path& GetFolder() const { return masters_.Folder(); }
    // The data file the last Find... opened; empty when none is open.
    const std::filesystem::path& OpenDataFilePath() const { return data_.Path(); }

    // For the conversion, the command line and checks of a folder.
    bool IsFolderOpen() const { return masters_.IsOpen(); }
    std::vector<MetaStockSecurity> ListSecurities() const;
    // The security a symbol (cut to its stored 14 characters) names, without opening its data file.
    std::optional<MetaStockSecurity> LookupSecurity(std::string_view symbol) const;
    // The data file of a file number: the folder's entry of that name in any case, else the new name.
    std::filesystem::path DataFilePath(std::uint32_t fileNumber) const;
    // Lists the open folder's names once, for a caller that keeps the folder locked while it works
    // in it, so DataFilePath() need not look for each file; see MasterDirectory::KnowDataFileNames.
    void ListDataFileNames();
    MetaStockResult AppendRecords(std::span<const DataRecord> records);
    Result<std::vector<DataRecord>, MetaStockError> ReadRecords();
    // Opens the data file of symbol, which stays the current one, and reads its records.
    Result<std::vector<DataRecord>, MetaStockError> ReadRecordsOf(std::string_view symbol);
    // Replaces the current data file's records with `records`, in one step.
    MetaStockResult ReplaceRecords(std::span<const DataRecord> records);
    // Adds a security whose data file holds `records` from the start: the data file is written and
    // synced before the master files list it, and removed again when they cannot be written.
    MetaStockResult AddSecurityWithRecords(std::string_view symbol, std::string_view name,
                                           Periodicity periodicity, std::span<const DataRecord> records);
    // From BeginBatch() on, every data file and master file written waits under a temporary name,
    // unsynced, and what the object holds in memory runs ahead of the folder. CommitBatch() makes
    // them durable with one sync per file system: first the data files are put in place, then the
    // master files that list them (EMASTER before MASTER), so a crash at any moment leaves every
    // file old or new and no master listing a data file that is not there. It returns the files
    // that could not be put in place, "F3.DAT: disk full"; when a data file fails, no master file is
    // written. A batch not committed is thrown away with the object.
    void BeginBatch();
    std::vector<std::string> CommitBatch();

    // What is wrong in the open folder: counts that disagree with the records the files hold, file
    // numbers listed twice, MASTER and EMASTER listing different securities, data files missing,
    // damaged or linked elsewhere.
    std::vector<MetaStockProblem> CheckFolder() const;
    // The same, which also gives the ends of the listed data files that read, by file number.
    std::vector<MetaStockProblem>
    CheckFolder(std::unordered_map<std::uint32_t, metastock::DataFileEnds>& ends) const;
    // The same, with the shapes of data files still as `known` gives them taken from there; `seen`
    // gets the shape of every listed data file that reads.
    std::vector<MetaStockProblem>
    CheckFolder(std::unordered_map<std::uint32_t, metastock::DataFileEnds>& ends,
                const metastock::KnownShapes& known, metastock::KnownShapes& seen) const;
    // Rewrites MASTER from EMASTER when the two list different securities, as a crash between their
    // replacement leaves them.
    MetaStockResult SyncMasterWithEmaster();

private:
    MetaStockResult OpenSecurityFile(const MetaStockSecurity& security, bool create);
    // Adds a security whose data file holds `records`; the new data file.
    Result<std::filesystem::path, MetaStockError>
    AddSecurityAt(std::string_view symbol, std::string_view name, Periodicity periodicity,
                  std::int32_t firstShort, std::int32_t lastShort, std::int32_t firstLong,
                  std::int32_t lastLong, std::span<const DataRecord> records);
    // The data files in the folder: the numbers of those that are no regular file, which a new
    // security cannot take, and the names of the regular ones, which it may take over.
    struct DataFilesOnDisk {
        std::vector<bool> unusable;
        std::map<std::uint32_t, std::filesystem::path> regular;
    };
    const DataFilesOnDisk& ListDataFiles();
    MetaStockResult RewriteSlots(std::vector<std::uint8_t> slots);
    // Replaces a data file whole: at once, or in the batch when one is open. Returns 0 or the errno.
    // `missing` tells that the caller found nothing at `path`, which is then not looked at again.
    int WriteDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots,
                      bool missing = false);
    int QueueDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots, bool missing);
    MetaStockResult WriteValues(std::size_t slot, std::span<const metastock::RecordValues> values);
    // The slot of the current data file's first record of date.
    Result<std::size_t, MetaStockError> SlotOfRecord(std::int32_t date);

    metastock::MasterDirectory masters_;
    metastock::DataFile data_;
    std::unique_ptr<DurableBatch> batch_;
    std::optional<DataFilesOnDisk> dataFilesOnDisk_; // listed once a batch
    // The number the batch's last new security took: with the files on disk listed once and nothing
    // freed, every number before it stays taken, so the next one is looked for after it.
    std::optional<metastock::NewNumber> lastNew_;
};

} // namespace tessaly
