// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/metalib.h"

#include "core/datafile/atomicfile.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datenumber.h"
#include "core/datafile/securityfiles.h"
#include "core/metastock/littleendian.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/mbf.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace tessaly {

using namespace metastock;

namespace {

// No sound master file comes near these sizes; larger ones are not MetaStock files.
constexpr std::size_t kMasterLimit = kMasterHeaderSize + 65535 * kMasterRecordSize;
constexpr std::size_t kEmasterLimit = kEmasterHeaderSize + 65535 * kEmasterRecordSize;
constexpr std::size_t kXmasterLimit = kXmasterHeaderSize + 65536 * kXmasterRecordSize;

// The form a symbol is stored and looked up in: its first 14 characters, trailing blanks dropped.
std::string_view StoredSymbol(std::string_view symbol) {
    symbol = symbol.substr(0, std::min(symbol.size(), kSymbolWidth));
    while (!symbol.empty() && symbol.back() == ' ')
        symbol.remove_suffix(1);
    return symbol;
}

bool SymbolMatches(const std::uint8_t* field, std::string_view symbol) {
    return EqualsIgnoringCase(TextIn(field, kSymbolWidth), StoredSymbol(symbol));
}

// The index of the first of `count` records (behind a header of `headerSize` bytes) whose symbol
// field matches.
std::optional<std::size_t> IndexOfSymbol(const std::uint8_t* file, std::size_t headerSize, std::size_t count,
                                         std::size_t recordSize, std::size_t symbolOffset,
                                         std::string_view symbol) {
    for (std::size_t i = 0; i < count; ++i) {
        if (SymbolMatches(file + headerSize + i * recordSize + symbolOffset, symbol))
            return i;
    }
    return std::nullopt;
}

// The outcome of an addition whose data file the caller does not need.
MetaStockResult Added(const Result<std::filesystem::path, MetaStockError>& added) {
    if (!added)
        return added.Error();
    return {};
}

} // namespace

Periodicity PeriodicityOfLetter(char letter) {
    switch (UpperLetter(letter)) {
    case 'W':
        return Periodicity::Weekly;
    case 'M':
        return Periodicity::Monthly;
    default:
        return Periodicity::Daily;
    }
}

MetaLib::MetaLib() = default;

MetaLib::~MetaLib() {
    CloseFolder();
}

// --- master file access ---------------------------------------------------------------------------

std::size_t MetaLib::MasterCount() const {
    if (!master_.open)
        return 0;
    return std::min<std::size_t>(ReadU16(master_.bytes.data()),
                                 (master_.bytes.size() - kMasterHeaderSize) / kMasterRecordSize);
}

std::size_t MetaLib::EmasterCount() const {
    if (!emaster_.open)
        return 0;
    return std::min<std::size_t>(ReadU16(emaster_.bytes.data()),
                                 (emaster_.bytes.size() - kEmasterHeaderSize) / kEmasterRecordSize);
}

std::size_t MetaLib::XmasterCount() const {
    if (!xmaster_.open)
        return 0;
    return std::min<std::size_t>(ReadU32(xmaster_.bytes.data() + kXmasterCountAgainOffset),
                                 (xmaster_.bytes.size() - kXmasterHeaderSize) / kXmasterRecordSize);
}

std::uint8_t* MetaLib::MasterRecordAt(std::size_t index) {
    return master_.bytes.data() + kMasterHeaderSize + index * kMasterRecordSize;
}

std::uint8_t* MetaLib::EmasterRecordAt(std::size_t index) {
    return emaster_.bytes.data() + kEmasterHeaderSize + index * kEmasterRecordSize;
}

std::uint8_t* MetaLib::XmasterRecordAt(std::size_t index) {
    return xmaster_.bytes.data() + kXmasterHeaderSize + index * kXmasterRecordSize;
}

std::optional<std::size_t> MetaLib::MasterIndexOf(std::string_view symbol) const {
    return IndexOfSymbol(master_.bytes.data(), kMasterHeaderSize, MasterCount(), kMasterRecordSize,
                         kMasterSymbolOffset, symbol);
}

std::optional<std::size_t> MetaLib::EmasterIndexOf(std::string_view symbol) const {
    return IndexOfSymbol(emaster_.bytes.data(), kEmasterHeaderSize, EmasterCount(), kEmasterRecordSize,
                         kEmasterSymbolOffset, symbol);
}

std::optional<std::size_t> MetaLib::XmasterIndexOf(std::string_view symbol) const {
    return IndexOfSymbol(xmaster_.bytes.data(), kXmasterHeaderSize, XmasterCount(), kXmasterRecordSize,
                         kXmasterSymbolOffset, symbol);
}

MetaStockSecurity MetaLib::EmasterEntry(std::size_t index) const {
    const std::uint8_t* record = emaster_.bytes.data() + kEmasterHeaderSize + index * kEmasterRecordSize;
    MetaStockSecurity security;
    security.fileNumber = ReadU16(record + kEmasterNumberOffset);
    security.fileName = DataFileName(security.fileNumber);
    security.symbol = GetText(record + kEmasterSymbolOffset, kSymbolWidth);
    security.name = GetText(record + kEmasterNameOffset, kMasterNameWidth);
    security.periodicity = static_cast<char>(record[kEmasterLetterOffset]);
    security.firstDate = LongDate(DateFromFloat(ReadIeee(record + kEmasterFirstOffset)));
    security.lastDate = LongDate(DateFromFloat(ReadIeee(record + kEmasterLastOffset)));
    return security;
}

MetaStockSecurity MetaLib::XmasterEntry(std::size_t index) const {
    const std::uint8_t* record = xmaster_.bytes.data() + kXmasterHeaderSize + index * kXmasterRecordSize;
    MetaStockSecurity security;
    security.fileNumber = ReadU16(record + kXmasterNumberOffset);
    security.fileName = DataFileName(security.fileNumber);
    security.symbol = GetText(record + kXmasterSymbolOffset, kSymbolWidth);
    security.name = GetText(record + kXmasterNameOffset, kXmasterNameWidth);
    security.periodicity = static_cast<char>(record[kXmasterLetterOffset]);
    security.firstDate = static_cast<std::int32_t>(ReadU32(record + kXmasterFirstOffset));
    security.lastDate = static_cast<std::int32_t>(ReadU32(record + kXmasterLastOffset));
    security.inXmaster = true;
    return security;
}

MetaStockResult MetaLib::Put(MasterFile& file, std::size_t offset, const std::uint8_t* data,
                             std::size_t size) {
    std::vector<std::uint8_t> bytes = file.bytes;
    if (bytes.size() < offset + size)
        bytes.resize(offset + size);
    std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return Replace(file, std::move(bytes));
}

MetaStockResult MetaLib::Replace(MasterFile& file, std::vector<std::uint8_t> bytes) {
    if (batch_) {
        file.bytes = std::move(bytes);
        file.waiting = true;
        return {};
    }
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string error;
    if (!AtomicFile::WriteWhole(file.path, content, &error)) {
        const std::string_view reason = error.find("No space left") != std::string::npos ? "disk full"
                                        : error.find("ermission denied") != std::string::npos
                                            ? "permission denied"
                                            : std::string_view(error);
        return FileError(file.path.filename().string() + ": " + std::string(reason));
    }
    SyncFolder(folder_.empty() ? file.path.parent_path() : folder_);
    file.bytes = std::move(bytes);
    return {};
}

void MetaLib::Remove(MasterFile& file) {
    std::error_code error;
    std::filesystem::remove(file.path, error);
    file = MasterFile{};
}

std::filesystem::path MetaLib::DataFilePath(std::uint32_t fileNumber) const {
    const std::string name = DataFileName(fileNumber);
    if (auto existing = FindFileIgnoringCase(folder_, name))
        return *existing;
    return folder_ / name;
}

// --- folder ---------------------------------------------------------------------------------------

MetaStockResult MetaLib::OpenFolder(const std::filesystem::path& folder) {
    CloseFolder();
    const auto load = [&](MasterFile& file, std::string_view name, std::size_t headerSize,
                          std::size_t limit) -> MetaStockResult {
        const auto path = FindFileIgnoringCase(folder, name);
        if (!path)
            return FileError(std::string(name) + " missing");
        errno = 0;
        auto bytes = LoadFile(*path, limit);
        if (!bytes)
            return FileError(std::string(name) + ": " +
                             (errno != 0 ? ErrorReason(errno) : "not a MetaStock file"));
        file.bytes = std::move(*bytes);
        if (file.bytes.size() < headerSize)
            return FileError(std::string(name) + " is shorter than its header");
        file.path = *path;
        file.open = true;
        return {};
    };
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    if (error)
        return FileError("unreadable folder: " + ErrorReason(error.value()));
    MetaStockResult loaded = load(master_, "MASTER", kMasterHeaderSize, kMasterLimit);
    if (loaded)
        loaded = load(emaster_, "EMASTER", kEmasterHeaderSize, kEmasterLimit);
    if (loaded && FindFileIgnoringCase(folder, "XMASTER"))
        loaded = load(xmaster_, "XMASTER", kXmasterHeaderSize, kXmasterLimit);
    if (!loaded) {
        CloseFolder();
        return loaded;
    }
    folder_ = folder;
    return {};
}

MetaStockResult MetaLib::CreateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (error)
        return FileError("cannot create folder " + folder.string() + ": " + ErrorReason(error.value()));
    const auto create = [&](std::string_view name, std::size_t headerSize) {
        if (FindFileIgnoringCase(folder, name))
            return true;
        const std::vector<std::uint8_t> header(headerSize, 0);
        return CreateNewFile(folder / std::string(name), header);
    };
    const bool master = create("MASTER", kMasterHeaderSize);
    const bool emaster = create("EMASTER", kEmasterHeaderSize);
    SyncFolder(folder);
    if (!master || !emaster)
        return FileError("cannot create the master files in " + folder.string());
    return {};
}

void MetaLib::CloseFolder() {
    data_.Close();
    master_ = MasterFile{};
    emaster_ = MasterFile{};
    xmaster_ = MasterFile{};
    folder_.clear();
}

// --- securities -----------------------------------------------------------------------------------

std::vector<MetaStockSecurity> MetaLib::ListSecurities() const {
    std::vector<MetaStockSecurity> securities;
    for (std::size_t i = 0, count = EmasterCount(); i < count; ++i)
        securities.push_back(EmasterEntry(i));
    for (std::size_t i = 0, count = XmasterCount(); i < count; ++i)
        securities.push_back(XmasterEntry(i));
    return securities;
}

std::optional<MetaStockSecurity> MetaLib::LookupSecurity(std::string_view symbol) const {
    if (const auto index = EmasterIndexOf(symbol))
        return EmasterEntry(*index);
    if (const auto index = XmasterIndexOf(symbol))
        return XmasterEntry(*index);
    return std::nullopt;
}

MetaStockResult MetaLib::OpenSecurityFile(const MetaStockSecurity& security, bool create) {
    data_.Close();
    const bool inRange = security.inXmaster
                             ? security.fileNumber >= kFirstXmasterNumber
                             : security.fileNumber >= 1 && security.fileNumber <= kMaxMasterRecords;
    if (!inRange)
        return FileError(security.symbol + ": file number " + std::to_string(security.fileNumber) +
                         " out of range");
    if (ListingsOf(security.fileNumber) > 1)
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
        return MetaStockError{MetaStockError::Kind::NoSecurity, "no security " + std::string(symbol)};
    return OpenSecurityFile(*security, create);
}

MetaStockResult MetaLib::FindSecurityByName(std::string_view name) {
    if (!IsFolderOpen())
        return NoFolder();
    for (std::size_t i = 0, count = MasterCount(); i < count; ++i) {
        const std::uint8_t* record = MasterRecordAt(i);
        if (EqualsIgnoringCase(TextIn(record + kMasterNameOffset, kMasterNameWidth),
                               name.substr(0, std::min(name.size(), kMasterNameWidth)))) {
            MetaStockSecurity security;
            security.fileNumber = record[0];
            return OpenSecurityFile(security, false);
        }
    }
    for (std::size_t i = 0, count = XmasterCount(); i < count; ++i) {
        const std::uint8_t* record = XmasterRecordAt(i);
        if (EqualsIgnoringCase(TextIn(record + kXmasterNameOffset, kXmasterNameWidth),
                               name.substr(0, std::min(name.size(), kXmasterNameWidth))))
            return OpenSecurityFile(XmasterEntry(i), false);
    }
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

Result<std::filesystem::path, MetaStockError>
MetaLib::AddSecurityAt(std::string_view symbol, std::string_view name, Periodicity periodicity,
                       std::int32_t firstShort, std::int32_t lastShort, std::int32_t firstLong,
                       std::int32_t lastLong, std::span<const DataRecord> records) {
    if (!IsFolderOpen())
        return NoFolder();
    const std::optional<NewNumber> chosen = ChooseNewNumber();
    if (!chosen)
        return FileError(std::string(symbol) + ": no file number left in " + folder_.string());

    // The data file comes first, so a folder where it cannot be made keeps its master files as they were.
    const auto path = folder_ / DataFileName(chosen->number);
    std::vector<std::uint8_t> slots((records.size() + 1) * kDataRecordSize, 0);
    for (std::size_t i = 0; i < records.size(); ++i)
        EncodeRecord(ValuesOf(records[i]), slots.data() + (i + 1) * kDataRecordSize);
    if (const int error = WriteDataFile(path, std::move(slots)); error != 0)
        return FileError(path.filename().string() + ": " + ErrorReason(error));

    const char letter = PeriodicityLetter(periodicity);
    const MetaStockResult listed =
        chosen->inXmaster
            ? AddXmasterRecord({chosen->number, StoredSymbol(symbol), name, letter, firstLong, lastLong})
            : AddMasterRecords({chosen->number, StoredSymbol(symbol), name, letter, firstShort, lastShort});
    if (listed)
        return path;
    // No placeholder stays behind: the new data file goes with the failed listing.
    std::error_code error;
    std::filesystem::remove(path, error);
    SyncFolder(folder_);
    return listed.Error();
}

std::vector<bool> MetaLib::NumbersInUse() {
    // In a batch no data file comes to the folder before the commit, so it is listed once.
    if (!batch_ || !numbersOnDisk_) {
        numbersOnDisk_.emplace(0x10000, false);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
            const auto number = DataFileNumber(entry.path().filename().string());
            if (number && *number <= 0xFFFF)
                (*numbersOnDisk_)[*number] = true;
        }
    }
    std::vector<bool> used = *numbersOnDisk_;
    for (std::size_t i = 0, count = MasterCount(); i < count; ++i)
        used[master_.bytes[kMasterHeaderSize + i * kMasterRecordSize]] = true;
    for (std::size_t i = 0, count = EmasterCount(); i < count; ++i)
        used[ReadU16(emaster_.bytes.data() + kEmasterHeaderSize + i * kEmasterRecordSize +
                     kEmasterNumberOffset)] = true;
    for (std::size_t i = 0, count = XmasterCount(); i < count; ++i)
        used[ReadU16(xmaster_.bytes.data() + kXmasterHeaderSize + i * kXmasterRecordSize +
                     kXmasterNumberOffset)] = true;
    return used;
}

std::size_t MetaLib::ListingsOf(std::uint32_t number) const {
    const auto securities = ListSecurities();
    return static_cast<std::size_t>(std::count_if(securities.begin(), securities.end(),
                                                  [&](const auto& s) { return s.fileNumber == number; }));
}

std::optional<MetaLib::NewNumber> MetaLib::ChooseNewNumber() {
    const std::vector<bool> used = NumbersInUse();
    NewNumber chosen;
    if (MasterCount() < kMaxMasterRecords && EmasterCount() < kMaxMasterRecords) {
        for (std::uint32_t n = 1; n <= kMaxMasterRecords; ++n) {
            if (!used[n]) {
                chosen.number = n;
                return chosen;
            }
        }
    }
    chosen.inXmaster = true;
    for (std::uint32_t n = kFirstXmasterNumber; n <= 0xFFFF; ++n) {
        if (!used[n]) {
            chosen.number = n;
            return chosen;
        }
    }
    return std::nullopt;
}

MetaStockResult MetaLib::OpenOrCreateXmaster() {
    if (xmaster_.open)
        return {};
    const auto header = MakeXmasterHeader();
    xmaster_.path = folder_ / "XMASTER";
    xmaster_.bytes.assign(header.begin(), header.end());
    MetaStockResult created = Replace(xmaster_, xmaster_.bytes);
    if (!created) {
        xmaster_ = MasterFile{};
        return created;
    }
    xmaster_.open = true;
    return {};
}

MetaStockResult MetaLib::AddXmasterRecord(const SecurityFields& fields) {
    if (MetaStockResult opened = OpenOrCreateXmaster(); !opened)
        return opened;
    const std::size_t count = XmasterCount();
    const XmasterRecord record = MakeXmasterRecord(fields);
    std::vector<std::uint8_t> bytes = xmaster_.bytes;
    bytes.resize(kXmasterHeaderSize + count * kXmasterRecordSize);
    bytes.insert(bytes.end(), record.begin(), record.end());
    WriteU32(bytes.data() + kXmasterCountOffset, static_cast<std::uint32_t>(count + 1));
    WriteU32(bytes.data() + kXmasterCountAgainOffset, static_cast<std::uint32_t>(count + 1));
    WriteU32(bytes.data() + kXmasterNextOffset,
             std::max(ReadU32(bytes.data() + kXmasterNextOffset), fields.fileNumber + 1));
    return Replace(xmaster_, std::move(bytes));
}

MetaStockResult MetaLib::AddMasterRecords(const SecurityFields& fields) {
    const MasterRecord masterRecord = MakeMasterRecord(fields);
    const EmasterRecord emasterRecord = MakeEmasterRecord(fields);
    const auto number = static_cast<std::uint16_t>(fields.fileNumber);

    std::vector<std::uint8_t> emaster = emaster_.bytes;
    const std::size_t emasterCount = EmasterCount();
    emaster.resize(kEmasterHeaderSize + emasterCount * kEmasterRecordSize);
    emaster.insert(emaster.end(), emasterRecord.begin(), emasterRecord.end());
    WriteU16(emaster.data(), static_cast<std::uint16_t>(emasterCount + 1));
    WriteU16(emaster.data() + 2, std::max(ReadU16(emaster.data() + 2), number));

    std::vector<std::uint8_t> master = master_.bytes;
    const std::size_t masterCount = MasterCount();
    master.resize(kMasterHeaderSize + masterCount * kMasterRecordSize);
    master.insert(master.end(), masterRecord.begin(), masterRecord.end());
    WriteU16(master.data(), static_cast<std::uint16_t>(masterCount + 1));
    WriteU16(master.data() + 2, std::max(ReadU16(master.data() + 2), number));

    // EMASTER first: a crash between the two leaves a MASTER that SyncMasterWithEmaster completes.
    if (MetaStockResult written = Replace(emaster_, std::move(emaster)); !written)
        return written;
    return Replace(master_, std::move(master));
}

MetaStockResult MetaLib::UpdateSecurityDates(std::string_view symbol, std::int32_t first, std::int32_t last,
                                             Periodicity periodicity) {
    const char letter = PeriodicityLetter(periodicity);
    if (!master_.open)
        return NoFolder();
    if (const auto index = MasterIndexOf(symbol)) {
        MasterRecord record{};
        std::copy_n(MasterRecordAt(*index), record.size(), record.begin());
        SetMasterDates(record.data(), first, last, letter);
        if (MetaStockResult put =
                Put(master_, kMasterHeaderSize + *index * kMasterRecordSize, record.data(), record.size());
            !put)
            return put;
    }
    if (!emaster_.open)
        return NoFolder();
    if (const auto index = EmasterIndexOf(symbol)) {
        EmasterRecord record{};
        std::copy_n(EmasterRecordAt(*index), record.size(), record.begin());
        SetEmasterDates(record.data(), first, last, letter);
        return Put(emaster_, kEmasterHeaderSize + *index * kEmasterRecordSize, record.data(), record.size());
    }
    if (const auto index = XmasterIndexOf(symbol)) {
        XmasterRecord record{};
        std::copy_n(XmasterRecordAt(*index), record.size(), record.begin());
        SetXmasterDates(record.data(), LongDate(first), LongDate(last), letter);
        return Put(xmaster_, kXmasterHeaderSize + *index * kXmasterRecordSize, record.data(), record.size());
    }
    return NoSuchSecurity(symbol);
}

} // namespace tessaly
