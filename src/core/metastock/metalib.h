// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/durablebatch.h"
#include "core/datafile/periodicity.h"
#include "core/metastock/datafile.h"
#include "core/metastock/metastockerror.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

namespace metastock {
struct SecurityFields;
}

// A security as the master files list it.
struct MetaStockSecurity {
    std::uint32_t fileNumber = 0;
    std::string fileName; // "F1.DAT", "F256.MWD"
    std::string symbol;
    std::string name;
    char periodicity = 'D';     // the letter as the master file stores it
    std::int32_t firstDate = 0; // long form, YYYYMMDD
    std::int32_t lastDate = 0;
    bool inXmaster = false;
};

// The periodicity a master file's letter stands for; Daily for any letter but W and M.
Periodicity PeriodicityOfLetter(char letter);

// Something wrong in a MetaStock folder, as CheckFolder finds it. A problem that `blocksWrites` means
// the folder's counts or numbers cannot be trusted: a conversion leaves such a folder alone.
struct MetaStockProblem {
    std::string text;
    bool blocksWrites = false;

    bool operator==(const MetaStockProblem&) const = default;
};

// A MetaStock database folder: MASTER and EMASTER list up to 255 securities, XMASTER those beyond,
// and every security has a data file Fn.DAT (n up to 255) or Fn.MWD. One object serves one folder at
// a time and one security's data file within it. Operations that can fail say why in their result.
//
// The master files are read once by OpenFolder and kept in memory; every change is written through
// to disk before the operation returns, each file replaced whole (a new file in the folder, synced and
// renamed over the old one), so a crash leaves every file as it was or as it should be. Data files
// are written before the master files that list them. No write follows a symbolic link out of the
// folder, and no data file listed for two securities is written. Files written by other programs may
// be damaged: counts are taken no further than the records the file holds, so nothing is read past
// an end.
class MetaLib {
public:
    MetaLib();
    ~MetaLib();
    MetaLib(const MetaLib&) = delete;
    MetaLib& operator=(const MetaLib&) = delete;

    // The folder and the conversion's operations.
    MetaStockResult OpenFolder(const std::filesystem::path& folder);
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
    const std::filesystem::path& GetFolder() const { return folder_; }
    // The data file the last Find... opened; empty when none is open.
    const std::filesystem::path& OpenDataFilePath() const { return data_.Path(); }

    // For the conversion, the command line and checks of a folder.
    bool IsFolderOpen() const { return master_.open && emaster_.open; }
    std::vector<MetaStockSecurity> ListSecurities() const;
    // The security a symbol (cut to its stored 14 characters) names, without opening its data file.
    std::optional<MetaStockSecurity> LookupSecurity(std::string_view symbol) const;
    // The data file of a file number: the folder's entry of that name in any case, else the new name.
    std::filesystem::path DataFilePath(std::uint32_t fileNumber) const;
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
    // Rewrites MASTER from EMASTER when the two list different securities, as a crash between their
    // replacement leaves them.
    MetaStockResult SyncMasterWithEmaster();

private:
    struct MasterFile {
        std::filesystem::path path;
        std::vector<std::uint8_t> bytes;
        bool open = false;
        bool waiting = false; // changed in a batch, not yet written
    };

    std::size_t MasterCount() const;
    std::size_t EmasterCount() const;
    std::size_t XmasterCount() const;
    std::uint8_t* MasterRecordAt(std::size_t index);
    std::uint8_t* EmasterRecordAt(std::size_t index);
    std::uint8_t* XmasterRecordAt(std::size_t index);
    std::optional<std::size_t> MasterIndexOf(std::string_view symbol) const;
    std::optional<std::size_t> EmasterIndexOf(std::string_view symbol) const;
    std::optional<std::size_t> XmasterIndexOf(std::string_view symbol) const;
    MetaStockSecurity EmasterEntry(std::size_t index) const;
    MetaStockSecurity XmasterEntry(std::size_t index) const;
    MetaStockResult OpenSecurityFile(const MetaStockSecurity& security, bool create);
    // Adds a security whose data file holds `records`; the new data file.
    Result<std::filesystem::path, MetaStockError>
    AddSecurityAt(std::string_view symbol, std::string_view name, Periodicity periodicity,
                  std::int32_t firstShort, std::int32_t lastShort, std::int32_t firstLong,
                  std::int32_t lastLong, std::span<const DataRecord> records);
    // The file number of a new security: the first one free in MASTER, EMASTER, XMASTER and on disk,
    // from 1 to 255 while MASTER has room, else from 256 on in XMASTER. Nothing when none is left.
    struct NewNumber {
        std::uint32_t number = 0;
        bool inXmaster = false;
    };
    std::optional<NewNumber> ChooseNewNumber();
    // Every file number the master files list or a data file on disk has.
    std::vector<bool> NumbersInUse();
    // How many master entries (EMASTER and XMASTER) name data file `number`.
    std::size_t ListingsOf(std::uint32_t number) const;
    MetaStockResult RewriteSlots(std::vector<std::uint8_t> slots);
    // Replaces a data file whole: at once, or in the batch when one is open. Returns 0 or the errno.
    int WriteDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots);
    int QueueDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots);
    // Puts the master files changed in the batch in place after its data files.
    void CommitMasters(std::vector<std::string>& failures);
    bool MasterAgreesWithEmaster() const;
    void CheckCounts(std::vector<MetaStockProblem>& problems) const;
    void CheckNumbers(std::vector<MetaStockProblem>& problems) const;
    void CheckDataFile(const MetaStockSecurity& security, std::vector<MetaStockProblem>& problems) const;
    MetaStockResult OpenOrCreateXmaster();
    MetaStockResult AddXmasterRecord(const metastock::SecurityFields& fields);
    MetaStockResult AddMasterRecords(const metastock::SecurityFields& fields);
    MetaStockResult WriteValues(std::size_t slot, std::span<const metastock::RecordValues> values);
    MetaStockResult Put(MasterFile& file, std::size_t offset, const std::uint8_t* data, std::size_t size);
    MetaStockResult Replace(MasterFile& file, std::vector<std::uint8_t> bytes);
    // Replaces the file with `bytes`, or removes it when it would hold no records (`count` 0).
    MetaStockResult ReplaceOrRemove(MasterFile& file, std::vector<std::uint8_t> bytes, std::size_t count);
    // The three cases of DeleteSecurity: a security listed in EMASTER (and MASTER), one listed in
    // XMASTER, and a stray MASTER record whose EMASTER record is missing.
    MetaStockResult DeleteListedSecurity(std::size_t emasterIndex, std::optional<std::size_t> masterIndex);
    MetaStockResult DeleteXmasterSecurity(std::size_t index);
    MetaStockResult DeleteStrayMasterRecord(std::size_t index);
    void Remove(MasterFile& file);
    // The slot of the current data file's first record of date.
    Result<std::size_t, MetaStockError> SlotOfRecord(std::int32_t date);

    std::filesystem::path folder_;
    MasterFile master_;
    MasterFile emaster_;
    MasterFile xmaster_;
    metastock::DataFile data_;
    std::unique_ptr<DurableBatch> batch_;
    std::optional<std::vector<bool>> numbersOnDisk_; // the data files' numbers, listed once a batch
};

} // namespace tessaly
