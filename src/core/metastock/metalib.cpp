// SPDX-License-Identifier: GPL-3.0-or-later
// MetaLib's folder and securities: the master directory and the data file in hand, coordinated.
#include "core/metastock/metalib.h"

#include "core/datafile/calendar.h"
#include "core/datafile/datenumber.h"
#include "core/metastock/foldercreation.h"
#include "core/metastock/foldernames.h"
#include "core/metastock/metastockdates.h"

namespace tessaly {

using namespace metastock;

namespace {

// The outcome of an addition whose data file the caller does not need.
MetaStockResult Added(const Result<std::filesystem::path, MetaStockError>& added) {
    if (!added)
        return added.Error();
    return {};
}

void RemoveFile(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

void MoveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (!error)
        return;
    if (std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error))
        std::filesystem::remove(from, error);
}

// The number of a data file as the user names it: "F3.DAT", "f3", whatever follows the dot.
std::optional<std::uint32_t> NumberInFileName(std::string_view fileName) {
    std::uint32_t number = 0;
    bool valid = fileName.size() > 1 && (fileName[0] == 'F' || fileName[0] == 'f');
    std::size_t i = 1;
    for (; valid && i < fileName.size() && fileName[i] != '.'; ++i) {
        const char c = fileName[i];
        if (c < '0' || c > '9' || number > 0xFFFF)
            valid = false;
        else
            number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (!valid || i == 1)
        return std::nullopt;
    return number;
}

} // namespace

MetaLib::MetaLib() = default;

MetaLib::~MetaLib() {
    CloseFolder();
}

// --- folder ---------------------------------------------------------------------------------------

MetaStockResult MetaLib::OpenFolder(const std::filesystem::path& folder) {
    CloseFolder();
    lastNew_.reset();
    return masters_.Open(folder);
}

MetaStockResult MetaLib::CreateFolder(const std::filesystem::path& folder) {
    return metastock::CreateFolder(folder);
}

void MetaLib::CloseFolder() {
    data_.Close();
    masters_.Close();
}

std::vector<MetaStockProblem> MetaLib::CheckFolder() const {
    return metastock::CheckFolder(masters_);
}

std::vector<MetaStockProblem>
MetaLib::CheckFolder(std::unordered_map<std::uint32_t, metastock::DataFileEnds>& ends) const {
    return metastock::CheckFolder(masters_, ends);
}

std::vector<MetaStockProblem>
MetaLib::CheckFolder(std::unordered_map<std::uint32_t, metastock::DataFileEnds>& ends,
                     const metastock::KnownShapes& known, metastock::KnownShapes& seen) const {
    return metastock::CheckFolder(masters_, ends, known, seen);
}

MetaStockResult MetaLib::SyncMasterWithEmaster() {
    lastNew_.reset();
    return masters_.SyncMasterWithEmaster();
}

// --- securities -----------------------------------------------------------------------------------

std::vector<MetaStockSecurity> MetaLib::ListSecurities() const {
    return masters_.List();
}

std::optional<MetaStockSecurity> MetaLib::LookupSecurity(std::string_view symbol) const {
    return masters_.Lookup(symbol);
}

void MetaLib::ListDataFileNames() {
    if (const auto names = metastock::EntryNames(GetFolder()))
        masters_.KnowDataFileNames(*names);
}

std::filesystem::path MetaLib::DataFilePath(std::uint32_t fileNumber) const {
    return masters_.DataFilePath(fileNumber);
}

MetaStockResult MetaLib::OpenSecurityFile(const MetaStockSecurity& security, bool create) {
    data_.Close();
    const bool inRange = security.inXmaster
                             ? security.fileNumber >= kFirstXmasterNumber
                             : security.fileNumber >= 1 && security.fileNumber <= kMaxMasterRecords;
    if (!inRange)
        return FileError(security.symbol + ": file number " + std::to_string(security.fileNumber) +
                         " out of range");
    if (masters_.ListingsOf(security.fileNumber) > 1)
        return FileError(security.fileName + " is listed for more than one security");
    const auto path = DataFilePath(security.fileNumber);
    std::error_code error;
    if (!create && !std::filesystem::is_symlink(path, error) && !std::filesystem::exists(path, error))
        return FileError(security.fileName + " missing");
    if (!data_.Open(path, create) || data_.Slots() == 0) {
        const int error = data_.Error();
        data_.Close();
        return FileError(security.fileName + ": " + (error != 0 ? ErrorReason(error) : "damaged"));
    }
    return {};
}

MetaStockResult MetaLib::FindSecurity(std::string_view symbol) {
    return FindSecurityForWrite(symbol, false);
}

MetaStockResult MetaLib::FindSecurityForWrite(std::string_view symbol, bool create) {
    if (!IsFolderOpen())
        return NoFolder();
    const auto security = LookupSecurity(symbol);
    if (!security)
        return NoSuchSecurity(symbol);
    return OpenSecurityFile(*security, create);
}

MetaStockResult MetaLib::FindSecurityByName(std::string_view name) {
    if (!IsFolderOpen())
        return NoFolder();
    if (const auto security = masters_.LookupByName(name))
        return OpenSecurityFile(*security, false);
    return MetaStockError{MetaStockError::Kind::NoSecurity, "no security named " + std::string(name)};
}

void MetaLib::CloseSecurity() {
    data_.Close();
}

MetaStockResult MetaLib::AddSecurity(std::string_view symbol, std::string_view name,
                                     Periodicity periodicity) {
    const std::int32_t start = ToDateNumber(YearsEarlier(Today(), 2)).Value();
    return Added(
        AddSecurityAt(symbol, name, periodicity, ShortDate(start), ShortDate(start), start, start, {}));
}

Result<std::filesystem::path, MetaStockError>
MetaLib::AddSecurityWithDates(std::string_view symbol, std::string_view name, Periodicity periodicity,
                              std::int32_t first, std::int32_t last) {
    const auto shortForm = [](std::int32_t date) { return date >= 19000001 ? date - 19000000 : date; };
    return AddSecurityAt(symbol, name, periodicity, shortForm(first), shortForm(last), first, last, {});
}

MetaStockResult MetaLib::AddSecurityWithRecords(std::string_view symbol, std::string_view name,
                                                Periodicity periodicity,
                                                std::span<const DataRecord> records) {
    if (records.empty())
        return FileError(std::string(symbol) + ": no records");
    const std::int32_t first = records.front().date;
    const std::int32_t last = records.back().date;
    return Added(
        AddSecurityAt(symbol, name, periodicity, first, last, LongDate(first), LongDate(last), records));
}

// A data file no master file lists is taken over by the next new security of its number: the data
// files are written before the master files that list them, so such a file is what a killed run or
// deletion left. Skipping it would shift every later number (and with 255 of them, push the new
// securities into XMASTER while MASTER is empty). A folder whose master files were lost, where such
// files do hold histories, is left alone by the check and the creation of master files, and listed
// anew by a repair.
Result<std::filesystem::path, MetaStockError>
MetaLib::AddSecurityAt(std::string_view symbol, std::string_view name, Periodicity periodicity,
                       std::int32_t firstShort, std::int32_t lastShort, std::int32_t firstLong,
                       std::int32_t lastLong, std::span<const DataRecord> records) {
    if (!IsFolderOpen())
        return NoFolder();
    const DataFilesOnDisk& onDisk = ListDataFiles();
    const std::optional<NewNumber> chosen =
        masters_.ChooseNewNumber(onDisk.unusable, batch_ ? lastNew_ : std::nullopt);
    if (!chosen)
        return FileError(std::string(symbol) + ": no file number left in " + GetFolder().string());
    if (MetaStockResult xmaster = chosen->inXmaster ? masters_.EnsureXmaster() : MetaStockResult{}; !xmaster)
        return xmaster.Error();

    // The data file comes first, so a folder where it cannot be made keeps its master files as they were.
    const auto leftOver = onDisk.regular.find(chosen->number);
    const auto path =
        leftOver != onDisk.regular.end() ? leftOver->second : GetFolder() / DataFileName(chosen->number);
    // A number the folder's listing does not hold has nothing there yet.
    const bool missing = leftOver == onDisk.regular.end() && batch_;
    if (const int error = WriteDataFile(path, EncodeSlots(records), missing); error != 0)
        return FileError(path.filename().string() + ": " + ErrorReason(error));

    const char letter = PeriodicityLetter(periodicity);
    const MetaStockResult listed =
        chosen->inXmaster
            ? masters_.Add({chosen->number, StoredSymbol(symbol), name, letter, firstLong, lastLong}, true)
            : masters_.Add({chosen->number, StoredSymbol(symbol), name, letter, firstShort, lastShort},
                           false);
    if (listed) {
        if (batch_)
            lastNew_ = chosen;
        return path;
    }
    // No placeholder stays behind: the new data file goes with the failed listing.
    RemoveFile(path);
    SyncFolder(GetFolder());
    return listed.Error();
}

const MetaLib::DataFilesOnDisk& MetaLib::ListDataFiles() {
    // In a batch no data file comes to the folder before the commit, so it is listed once.
    if (batch_ && dataFilesOnDisk_)
        return *dataFilesOnDisk_;
    dataFilesOnDisk_.emplace(DataFilesOnDisk{std::vector<bool>(0x10000, false), {}});
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(GetFolder(), error)) {
        names.push_back(entry.path().filename().string());
        const auto number = DataFileNumber(names.back());
        if (!number || *number > 0xFFFF)
            continue;
        if (entry.symlink_status(error).type() == std::filesystem::file_type::regular)
            dataFilesOnDisk_->regular.emplace(*number, entry.path());
        else
            dataFilesOnDisk_->unusable[*number] = true;
    }
    if (masters_.KnowsDataFileNames() && !error)
        masters_.KnowDataFileNames(names);
    return *dataFilesOnDisk_;
}

MetaStockResult MetaLib::UpdateSecurityDates(std::string_view symbol, std::int32_t first, std::int32_t last,
                                             Periodicity periodicity) {
    return masters_.UpdateDates(symbol, first, last, PeriodicityLetter(periodicity));
}

// --- maintenance ----------------------------------------------------------------------------------

MetaStockResult MetaLib::ChangeSecurity(std::string_view symbol, std::string_view newName,
                                        std::string_view newSymbol) {
    lastNew_.reset();
    return masters_.Change(symbol, newName, newSymbol);
}

MetaStockResult MetaLib::DeleteSecurity(std::string_view symbol) {
    lastNew_.reset();
    if (!IsFolderOpen())
        return NoFolder();
    data_.Close();
    const auto deletion = masters_.Delete(symbol);
    if (!deletion)
        return deletion.Error();
    // The data files follow the master files that no longer list them.
    if (deletion.Value().removed)
        RemoveFile(*deletion.Value().removed);
    if (deletion.Value().movedFrom)
        MoveFile(*deletion.Value().movedFrom, deletion.Value().movedTo);
    return {};
}

MetaStockResult MetaLib::DeleteSecurityByFile(std::string_view fileName) {
    if (!IsFolderOpen())
        return NoFolder();
    const auto number = NumberInFileName(fileName);
    const auto symbol = number ? masters_.SymbolOfNumber(*number) : std::nullopt;
    if (!symbol)
        return MetaStockError{MetaStockError::Kind::NoSecurity, "no security has " + std::string(fileName)};
    return DeleteSecurity(*symbol);
}

} // namespace tessaly
