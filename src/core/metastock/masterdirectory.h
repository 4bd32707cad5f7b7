// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/periodicity.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/metastockerror.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessaly {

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

namespace metastock {

enum class MasterKind { Master, Emaster, Xmaster };

// The form a symbol is stored and looked up in: its first 14 characters, trailing blanks dropped.
std::string_view StoredSymbol(std::string_view symbol);

// The file number of a new security, and whether XMASTER lists it.
struct NewNumber {
    std::uint32_t number = 0;
    bool inXmaster = false;
};

// What a deletion leaves to do among the data files once the master files are written: the data file
// to remove, and the data file of the XMASTER security that moves into the freed number.
struct Deletion {
    std::optional<std::filesystem::path> removed;
    std::optional<std::filesystem::path> movedFrom;
    std::filesystem::path movedTo;
};

// The master files of a MetaStock folder: MASTER and EMASTER list up to 255 securities, XMASTER those
// beyond. Open() reads them once; they are kept in memory and every change replaces a file whole (a
// new file in the folder, synced and renamed over the old one), so a crash leaves each file as it was
// or as it should be. Counts are taken no further than the records a file holds, so a damaged count
// never makes a read run past an end. From Hold() on, changes wait in memory until CommitHeld().
class MasterDirectory {
public:
    MetaStockResult Open(const std::filesystem::path& folder);
    // Reads whichever master files read, for a repair: one missing, damaged or empty is left out (Has()
    // says which). Fails only when the folder cannot be listed.
    MetaStockResult OpenWhatReads(const std::filesystem::path& folder);
    void Close();
    bool IsOpen() const { return master_.open && emaster_.open; }
    // The open folder; empty when none is.
    const std::filesystem::path& Folder() const { return folder_; }
    bool Has(MasterKind kind) const { return File(kind).open; }
    // The bytes of a master file as they are held; empty for one not open.
    std::span<const std::uint8_t> Bytes(MasterKind kind) const { return File(kind).bytes; }

    std::size_t MasterCount() const;
    std::size_t EmasterCount() const;
    std::size_t XmasterCount() const;

    // The securities EMASTER and XMASTER list.
    std::vector<MetaStockSecurity> List() const;
    // The securities MASTER lists, for a repair of a folder whose EMASTER is lost.
    std::vector<MetaStockSecurity> ListFromMaster() const;
    // The security a symbol (cut to its stored 14 characters) names.
    std::optional<MetaStockSecurity> Lookup(std::string_view symbol) const;
    // The first security of that name, compared without regard to case and cut to the name's width.
    std::optional<MetaStockSecurity> LookupByName(std::string_view name) const;
    // The symbol of the security whose data file has `number`, as MASTER or XMASTER list it.
    std::optional<std::string> SymbolOfNumber(std::uint32_t number) const;
    // How many master entries (EMASTER and XMASTER) name data file `number`.
    std::size_t ListingsOf(std::uint32_t number) const;
    // The data file of a file number: the folder's entry of that name in any case, else the new name.
    std::filesystem::path DataFilePath(std::uint32_t fileNumber) const;
    // The names of every entry of the folder, for a caller that keeps the folder to itself until it
    // closes it and names again what it changes: from then on DataFilePath() looks up only the
    // numbers whose files are named otherwise than it names them.
    void KnowDataFileNames(std::span<const std::string> names);
    bool KnowsDataFileNames() const { return namesListed_; }
    bool MasterAgreesWithEmaster() const;

    // The first number neither listed nor in `taken`: from 1 to 255 while MASTER has room, else from
    // 256 on in XMASTER. Nothing when none is left. `after`, a number chosen before with nothing
    // freed since, tells that every number of its range up to it is still taken (and, beyond 255,
    // that the range up to 255 is).
    std::optional<NewNumber> ChooseNewNumber(const std::vector<bool>& taken,
                                             std::optional<NewNumber> after = std::nullopt) const;

    // Creates XMASTER when there is none, at once even while changes are held: it is made before the
    // first data file it is to list, so a data file beyond 255 never stands in a folder without one.
    MetaStockResult EnsureXmaster();
    // Lists a new security: in XMASTER (dates long) or in EMASTER and MASTER (dates short).
    MetaStockResult Add(const SecurityFields& fields, bool inXmaster);
    MetaStockResult UpdateDates(std::string_view symbol, std::int32_t first, std::int32_t last, char letter);
    MetaStockResult Change(std::string_view symbol, std::string_view newName, std::string_view newSymbol);
    // Takes a security out of the master files; a master file left without records is removed.
    Result<Deletion, MetaStockError> Delete(std::string_view symbol);
    // Rewrites MASTER from EMASTER when the two list different securities.
    MetaStockResult SyncMasterWithEmaster();

    // From now on changes wait in memory, written by CommitHeld() (EMASTER before MASTER), which adds
    // the files that could not be put in place to `failures`. Release() ends the holding.
    void Hold() { holding_ = true; }
    void CommitHeld(std::vector<std::string>& failures);
    void Release();

private:
    // Where each symbol is first listed in a master file's records, by the symbol in capitals, and
    // which file numbers they list, so neither a look-up nor a new number reads every record of a
    // folder of thousands of securities. It covers the records before `indexed` and grows with the
    // records added; a change of other records' symbols or numbers empties it.
    struct SymbolIndex {
        std::unordered_map<std::string, std::size_t> first;
        std::vector<bool> numbers;
        std::size_t indexed = 0;
    };
    // Where a master file's records lie and where a record names its data file.
    struct RecordLayout {
        std::size_t header = 0;
        std::size_t size = 0;
        std::size_t symbolOffset = 0;
        std::uint32_t (*number)(const std::uint8_t* record) = nullptr;
    };
    struct MasterFile {
        std::filesystem::path path;
        std::vector<std::uint8_t> bytes;
        bool open = false;
        bool waiting = false; // changed while held, not yet written
        mutable SymbolIndex index;
    };
    // Whether a change leaves every record's symbol where it was (dates changed, records added).
    enum class Symbols { Kept, Changed };

    const MasterFile& File(MasterKind kind) const;
    MetaStockResult Load(MasterFile& file, const std::filesystem::path& folder, MasterKind kind);
    std::uint8_t* MasterRecordAt(std::size_t index);
    std::uint8_t* EmasterRecordAt(std::size_t index);
    std::uint8_t* XmasterRecordAt(std::size_t index);
    std::optional<std::size_t> MasterIndexOf(std::string_view symbol) const;
    std::optional<std::size_t> EmasterIndexOf(std::string_view symbol) const;
    std::optional<std::size_t> XmasterIndexOf(std::string_view symbol) const;
    MetaStockSecurity MasterEntry(std::size_t index) const;
    MetaStockSecurity EmasterEntry(std::size_t index) const;
    MetaStockSecurity XmasterEntry(std::size_t index) const;

    MetaStockResult AddXmasterRecord(const SecurityFields& fields);
    MetaStockResult AddMasterRecords(const SecurityFields& fields);
    // The three cases of Delete: a security listed in EMASTER (and MASTER), one listed in XMASTER,
    // and a stray MASTER record whose EMASTER record is missing.
    Result<Deletion, MetaStockError> DeleteListed(std::size_t emasterIndex,
                                                  std::optional<std::size_t> masterIndex);
    Result<Deletion, MetaStockError> DeleteFromXmaster(std::size_t index);
    MetaStockResult DeleteStrayMasterRecord(std::size_t index);

    // `file`'s index brought up to its first `count` records.
    static const SymbolIndex& Indexed(const MasterFile& file, const RecordLayout& layout, std::size_t count);
    // The index of the first of `count` records whose symbol is `symbol`.
    static std::optional<std::size_t> IndexOf(const MasterFile& file, const RecordLayout& layout,
                                              std::size_t count, std::string_view symbol);
    static const RecordLayout kMasterLayout;
    static const RecordLayout kEmasterLayout;
    static const RecordLayout kXmasterLayout;
    // The bytes of `file` to change: moved out while changes are held, as a held change cannot fail
    // and gives them back, else a copy, which a failed write leaves the file without.
    std::vector<std::uint8_t> BytesToChange(MasterFile& file) const;
    MetaStockResult Put(MasterFile& file, std::size_t offset, const std::uint8_t* data, std::size_t size,
                        Symbols symbols);
    MetaStockResult Replace(MasterFile& file, std::vector<std::uint8_t> bytes,
                            Symbols symbols = Symbols::Changed);
    // Replaces the file on disk, held or not.
    MetaStockResult WriteNow(MasterFile& file, std::vector<std::uint8_t> bytes);
    // Replaces the file with `bytes`, or removes it when it would hold no records (`count` 0).
    MetaStockResult ReplaceOrRemove(MasterFile& file, std::vector<std::uint8_t> bytes, std::size_t count);
    void Remove(MasterFile& file);

    std::filesystem::path folder_;
    // The data file numbers whose files KnowDataFileNames() found under a name other than
    // DataFileName's (in other letters, "f3.dat", or other digits, "F03.DAT"); for every other number
    // the data file's path is the plain name, so it is not looked for.
    std::unordered_set<std::uint32_t> oddlyNamed_;
    bool namesListed_ = false;
    MasterFile master_;
    MasterFile emaster_;
    MasterFile xmaster_;
    bool holding_ = false;
};

} // namespace metastock
} // namespace tessaly
