// SPDX-License-Identifier: GPL-3.0-or-later
// The master files read: opening them, their counts, entries and look-ups.
#include "core/metastock/masterdirectory.h"

#include "core/datafile/securityfiles.h"
#include "core/metastock/datafile.h"
#include "core/metastock/littleendian.h"
#include "core/metastock/mbf.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>

namespace tessaly {

// Any letter that UpperLetter does not turn into W or M falls back to daily, so a blank or unknown
// letter still yields a periodicity.
Periodicity PeriodicityOfLetter(char letter) {
    switch (metastock::UpperLetter(letter)) {
    case 'W':
        return Periodicity::Weekly;
    case 'M':
        return Periodicity::Monthly;
    default:
        return Periodicity::Daily;
    }
}

namespace metastock {

namespace {

// No sound master file comes near these sizes; larger ones are not MetaStock files.
constexpr std::size_t kMasterLimit = kMasterHeaderSize + 65535 * kMasterRecordSize;
constexpr std::size_t kEmasterLimit = kEmasterHeaderSize + 65535 * kEmasterRecordSize;
// Each limit is the header plus the largest record count the file's count field can express, times
// the record size. LoadFile is handed this limit, so a larger file is refused.
constexpr std::size_t kXmasterLimit = kXmasterHeaderSize + 65536 * kXmasterRecordSize;

// The name is cut to the field's width before the case-blind compare. With a 16-byte field, a
// 20-character name matches a record whose stored name equals its first 16 characters.
bool NameMatches(const std::uint8_t* field, std::size_t width, std::string_view name) {
    return EqualsIgnoringCase(TextIn(field, width), name.substr(0, std::min(name.size(), width)));
}

// MASTER keeps the data file number in a single byte at the start of the record, so it only
// reaches 0 to 255.
std::uint32_t MasterNumber(const std::uint8_t* record) {
    return record[0];
}

// EMASTER and XMASTER numbers are 16 bits, which is why Indexed sizes its numbers bitmap to
// 0x10000 entries.
std::uint32_t EmasterNumber(const std::uint8_t* record) {
    return ReadU16(record + kEmasterNumberOffset);
}

std::uint32_t XmasterNumber(const std::uint8_t* record) {
    return ReadU16(record + kXmasterNumberOffset);
}

// The path is the one found on disk, in its actual case, so later writes go to that same entry.
struct LoadedFile {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
};

Result<LoadedFile, MetaStockError> LoadMaster(const std::filesystem::path& folder, std::string_view name,
                                              std::size_t headerSize, std::size_t limit) {
    const auto path = FindEntryIgnoringCase(folder, name);
    if (!path)
        return FileError(std::string(name) + " missing");
    // LoadFile leaves error at 0 when it refuses the file for passing the limit rather than for a
    // system failure. That case is then reported as not a MetaStock file.
    int error = 0;
    auto bytes = LoadFile(*path, limit, error);
    if (!bytes)
        return FileError(std::string(name) + ": " +
                         (error != 0 ? ErrorReason(error) : "not a MetaStock file"));
    // Rejecting a file shorter than its header here lets the count functions subtract the header
    // size with no underflow.
    if (bytes->size() < headerSize)
        return FileError(std::string(name) + " is shorter than its header");
    return LoadedFile{*path, std::move(*bytes)};
}

} // namespace

// Cuts the symbol to the stored width, then drops trailing spaces, giving the form it takes once
// stored. For example, "ABC   " becomes "ABC", so a look-up key compares equal to the field's
// text.
std::string_view StoredSymbol(std::string_view symbol) {
    symbol = symbol.substr(0, std::min(symbol.size(), kSymbolWidth));
    while (!symbol.empty() && symbol.back() == ' ')
        symbol.remove_suffix(1);
    return symbol;
}

// Close runs first, so a failed open leaves no file from an earlier folder. MASTER and EMASTER
// must both load, but XMASTER is loaded only when present. Any failure empties all three, and
// folder_ is set only on success.
MetaStockResult MasterDirectory::Open(const std::filesystem::path& folder) {
    Close();
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    if (error)
        return FileError("unreadable folder: " + ErrorReason(error.value()));
    MetaStockResult loaded = Load(master_, folder, MasterKind::Master);
    if (loaded)
        loaded = Load(emaster_, folder, MasterKind::Emaster);
    if (loaded && FindEntryIgnoringCase(folder, "XMASTER"))
        loaded = Load(xmaster_, folder, MasterKind::Xmaster);
    if (!loaded) {
        Close();
        return loaded;
    }
    folder_ = folder;
    return {};
}

// Only an unreadable folder fails here. Each master file that does not load is reset to an empty
// MasterFile, so its count reads 0 and its entries are skipped.
MetaStockResult MasterDirectory::OpenWhatReads(const std::filesystem::path& folder) {
    Close();
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    if (error)
        return FileError("unreadable folder: " + ErrorReason(error.value()));
    const std::pair<MasterFile*, MasterKind> files[] = {
        {&master_, MasterKind::Master}, {&emaster_, MasterKind::Emaster}, {&xmaster_, MasterKind::Xmaster}};
    for (const auto& [file, kind] : files) {
        if (!Load(*file, folder, kind))
            *file = MasterFile{};
    }
    folder_ = folder;
    return {};
}

MetaStockResult MasterDirectory::Load(MasterFile& file, const std::filesystem::path& folder,
                                      MasterKind kind) {
    static constexpr std::string_view kNames[] = {"MASTER", "EMASTER", "XMASTER"};
    static constexpr std::size_t kHeaders[] = {kMasterHeaderSize, kEmasterHeaderSize, kXmasterHeaderSize};
    static constexpr std::size_t kLimits[] = {kMasterLimit, kEmasterLimit, kXmasterLimit};
    // The tables are indexed by the enum's value, so MasterKind must stay ordered Master, Emaster,
    // Xmaster.
    const auto index = static_cast<std::size_t>(kind);
    auto loaded = LoadMaster(folder, kNames[index], kHeaders[index], kLimits[index]);
    if (!loaded)
        return loaded.Error();
    file.path = std::move(loaded.Value().path);
    file.bytes = std::move(loaded.Value().bytes);
    file.open = true;
    // The index is reset so look-ups never reuse symbols indexed from an earlier file's bytes.
    file.index = SymbolIndex{};
    return {};
}

void MasterDirectory::Close() {
    master_ = MasterFile{};
    emaster_ = MasterFile{};
    xmaster_ = MasterFile{};
    folder_.clear();
    // Clearing the name list makes DataFilePath search case-blindly again until KnowDataFileNames
    // is called for the new folder.
    oddlyNamed_.clear();
    namesListed_ = false;
}

const MasterDirectory::MasterFile& MasterDirectory::File(MasterKind kind) const {
    switch (kind) {
    case MasterKind::Master:
        return master_;
    case MasterKind::Emaster:
        return emaster_;
    // Any kind other than Master or Emaster yields XMASTER.
    default:
        return xmaster_;
    }
}

std::size_t MasterDirectory::MasterCount() const {
    if (!master_.open)
        return 0;
    // The count is the smaller of the header's count and the whole records the bytes hold, so a
    // damaged count never reads past the end. A header saying 10 over 7 stored records gives 7.
    return std::min<std::size_t>(ReadU16(master_.bytes.data()),
                                 (master_.bytes.size() - kMasterHeaderSize) / kMasterRecordSize);
}

std::size_t MasterDirectory::EmasterCount() const {
    if (!emaster_.open)
        return 0;
    return std::min<std::size_t>(ReadU16(emaster_.bytes.data()),
                                 (emaster_.bytes.size() - kEmasterHeaderSize) / kEmasterRecordSize);
}

std::size_t MasterDirectory::XmasterCount() const {
    if (!xmaster_.open)
        return 0;
    // XMASTER's count is read as 32 bits from a second place in its header, still capped by the
    // records actually present.
    return std::min<std::size_t>(ReadU32(xmaster_.bytes.data() + kXmasterCountAgainOffset),
                                 (xmaster_.bytes.size() - kXmasterHeaderSize) / kXmasterRecordSize);
}

// The index must be below MasterCount. The pointer points into bytes and stays valid only while
// bytes is not resized.
std::uint8_t* MasterDirectory::MasterRecordAt(std::size_t index) {
    return master_.bytes.data() + kMasterHeaderSize + index * kMasterRecordSize;
}

std::uint8_t* MasterDirectory::EmasterRecordAt(std::size_t index) {
    return emaster_.bytes.data() + kEmasterHeaderSize + index * kEmasterRecordSize;
}

std::uint8_t* MasterDirectory::XmasterRecordAt(std::size_t index) {
    return xmaster_.bytes.data() + kXmasterHeaderSize + index * kXmasterRecordSize;
}

// Each layout gives Indexed and IndexOf one description that fits any of the three master files:
// where records start, their size, where the symbol lies and how to read the file number.
const MasterDirectory::RecordLayout MasterDirectory::kMasterLayout{kMasterHeaderSize, kMasterRecordSize,
                                                                   kMasterSymbolOffset, MasterNumber};
const MasterDirectory::RecordLayout MasterDirectory::kEmasterLayout{kEmasterHeaderSize, kEmasterRecordSize,
                                                                    kEmasterSymbolOffset, EmasterNumber};
const MasterDirectory::RecordLayout MasterDirectory::kXmasterLayout{kXmasterHeaderSize, kXmasterRecordSize,
                                                                    kXmasterSymbolOffset, XmasterNumber};

// Works incrementally: records below index.indexed are already in the index, so only the new ones
// are added. With 5 records indexed and a count of 7, only records 5 and 6 are read. A count below
// indexed rebuilds from nothing.
const MasterDirectory::SymbolIndex& MasterDirectory::Indexed(const MasterFile& file,
                                                             const RecordLayout& layout, std::size_t count) {
    SymbolIndex& index = file.index;
    if (count < index.indexed)
        index = SymbolIndex{};
    index.numbers.resize(0x10000, false);
    for (; index.indexed < count; ++index.indexed) {
        const std::uint8_t* record = file.bytes.data() + layout.header + index.indexed * layout.size;
        // try_emplace keeps the first record of a repeated symbol, so look-ups find the earliest
        // listing.
        index.first.try_emplace(ToUpperAscii(TextIn(record + layout.symbolOffset, kSymbolWidth)),
                                index.indexed);
        index.numbers[layout.number(record)] = true;
    }
    return index;
}

// Both sides are uppercased and the key is shaped by StoredSymbol, so "abc" finds a stored "ABC "
// padded with spaces. The result is a record index within that one file.
std::optional<std::size_t> MasterDirectory::IndexOf(const MasterFile& file, const RecordLayout& layout,
                                                    std::size_t count, std::string_view symbol) {
    const SymbolIndex& index = Indexed(file, layout, count);
    const auto found = index.first.find(ToUpperAscii(StoredSymbol(symbol)));
    if (found == index.first.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::size_t> MasterDirectory::MasterIndexOf(std::string_view symbol) const {
    return IndexOf(master_, kMasterLayout, MasterCount(), symbol);
}

std::optional<std::size_t> MasterDirectory::EmasterIndexOf(std::string_view symbol) const {
    return IndexOf(emaster_, kEmasterLayout, EmasterCount(), symbol);
}

std::optional<std::size_t> MasterDirectory::XmasterIndexOf(std::string_view symbol) const {
    return IndexOf(xmaster_, kXmasterLayout, XmasterCount(), symbol);
}

// MASTER stores its dates as MBF floats and EMASTER as IEEE floats. Both go through DateFromFloat
// to LongDate, while XMASTER's dates are plain 32-bit integers.
MetaStockSecurity MasterDirectory::MasterEntry(std::size_t index) const {
    const std::uint8_t* record = master_.bytes.data() + kMasterHeaderSize + index * kMasterRecordSize;
    MetaStockSecurity security;
    security.fileNumber = record[0];
    security.fileName = DataFileName(security.fileNumber);
    security.symbol = GetText(record + kMasterSymbolOffset, kSymbolWidth);
    security.name = GetText(record + kMasterNameOffset, kMasterNameWidth);
    security.periodicity = static_cast<char>(record[kMasterLetterOffset]);
    security.firstDate = LongDate(DateFromFloat(ReadMbf(record + kMasterFirstOffset)));
    security.lastDate = LongDate(DateFromFloat(ReadMbf(record + kMasterLastOffset)));
    return security;
}

MetaStockSecurity MasterDirectory::EmasterEntry(std::size_t index) const {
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

MetaStockSecurity MasterDirectory::XmasterEntry(std::size_t index) const {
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

// The result holds EMASTER's entries followed by XMASTER's, with none from MASTER; ListFromMaster
// gives those.
std::vector<MetaStockSecurity> MasterDirectory::List() const {
    std::vector<MetaStockSecurity> securities;
    for (std::size_t i = 0, count = EmasterCount(); i < count; ++i)
        securities.push_back(EmasterEntry(i));
    for (std::size_t i = 0, count = XmasterCount(); i < count; ++i)
        securities.push_back(XmasterEntry(i));
    return securities;
}

std::vector<MetaStockSecurity> MasterDirectory::ListFromMaster() const {
    std::vector<MetaStockSecurity> securities;
    for (std::size_t i = 0, count = MasterCount(); i < count; ++i)
        securities.push_back(MasterEntry(i));
    return securities;
}

// EMASTER is searched before XMASTER, so a symbol listed in both yields the EMASTER entry. MASTER
// is never searched.
std::optional<MetaStockSecurity> MasterDirectory::Lookup(std::string_view symbol) const {
    if (const auto index = EmasterIndexOf(symbol))
        return EmasterEntry(*index);
    if (const auto index = XmasterIndexOf(symbol))
        return XmasterEntry(*index);
    return std::nullopt;
}

// This is a linear scan of MASTER then XMASTER, with no index, and the first matching name wins.
// EMASTER's names are not searched.
std::optional<MetaStockSecurity> MasterDirectory::LookupByName(std::string_view name) const {
    for (std::size_t i = 0, count = MasterCount(); i < count; ++i) {
        const std::uint8_t* record = master_.bytes.data() + kMasterHeaderSize + i * kMasterRecordSize;
        if (NameMatches(record + kMasterNameOffset, kMasterNameWidth, name))
            return MasterEntry(i);
    }
    for (std::size_t i = 0, count = XmasterCount(); i < count; ++i) {
        const std::uint8_t* record = xmaster_.bytes.data() + kXmasterHeaderSize + i * kXmasterRecordSize;
        if (NameMatches(record + kXmasterNameOffset, kXmasterNameWidth, name))
            return XmasterEntry(i);
    }
    return std::nullopt;
}

// The first record holding the number wins, from MASTER before XMASTER.
std::optional<std::string> MasterDirectory::SymbolOfNumber(std::uint32_t number) const {
    for (std::size_t i = 0, count = MasterCount(); i < count; ++i) {
        const std::uint8_t* record = master_.bytes.data() + kMasterHeaderSize + i * kMasterRecordSize;
        if (record[0] == number)
            return GetText(record + kMasterSymbolOffset, kSymbolWidth);
    }
    for (std::size_t i = 0, count = XmasterCount(); i < count; ++i) {
        const std::uint8_t* record = xmaster_.bytes.data() + kXmasterHeaderSize + i * kXmasterRecordSize;
        if (ReadU16(record + kXmasterNumberOffset) == number)
            return GetText(record + kXmasterSymbolOffset, kSymbolWidth);
    }
    return std::nullopt;
}

// This counts every EMASTER and XMASTER record naming the data file. A result above 1 means
// securities share one file.
std::size_t MasterDirectory::ListingsOf(std::uint32_t number) const {
    std::size_t listings = 0;
    for (std::size_t i = 0, count = EmasterCount(); i < count; ++i)
        listings += ReadU16(emaster_.bytes.data() + kEmasterHeaderSize + i * kEmasterRecordSize +
                            kEmasterNumberOffset) == number;
    for (std::size_t i = 0, count = XmasterCount(); i < count; ++i)
        listings += ReadU16(xmaster_.bytes.data() + kXmasterHeaderSize + i * kXmasterRecordSize +
                            kXmasterNumberOffset) == number;
    return listings;
}

// Keeps the numbers whose name on disk differs from DataFileName's spelling, such as a different
// case. Files not in that set can then be addressed directly, with no search, and each call
// replaces the previous set.
void MasterDirectory::KnowDataFileNames(std::span<const std::string> names) {
    oddlyNamed_.clear();
    for (const std::string& name : names) {
        if (const auto number = DataFileNumber(name); number && name != DataFileName(*number))
            oddlyNamed_.insert(*number);
    }
    namesListed_ = true;
}

// When no entry matches, the plain name under folder_ is returned, giving a path for a file not
// yet written.
std::filesystem::path MasterDirectory::DataFilePath(std::uint32_t fileNumber) const {
    const std::string name = DataFileName(fileNumber);
    if (namesListed_ && !oddlyNamed_.contains(fileNumber))
        return folder_ / name;
    if (auto existing = FindFileIgnoringCase(folder_, name))
        return *existing;
    return folder_ / name;
}

// The number and symbol pairs are compared in order, so the same entries in another order
// disagree. Names, letters and dates are not compared.
bool MasterDirectory::MasterAgreesWithEmaster() const {
    std::vector<std::pair<std::uint32_t, std::string>> master;
    for (std::size_t i = 0, count = MasterCount(); i < count; ++i) {
        const std::uint8_t* record = master_.bytes.data() + kMasterHeaderSize + i * kMasterRecordSize;
        master.emplace_back(record[0], GetText(record + kMasterSymbolOffset, kSymbolWidth));
    }
    std::vector<std::pair<std::uint32_t, std::string>> emaster;
    for (std::size_t i = 0, count = EmasterCount(); i < count; ++i) {
        const MetaStockSecurity entry = EmasterEntry(i);
        emaster.emplace_back(entry.fileNumber, entry.symbol);
    }
    return master == emaster;
}

// Returns the lowest number free in `taken` and in all three master files. Numbers up to
// kMaxMasterRecords are used only while MASTER and EMASTER both have room; otherwise the search
// runs from kFirstXmasterNumber to 0xFFFF. A number past the end of `taken` counts as free there.
std::optional<NewNumber> MasterDirectory::ChooseNewNumber(const std::vector<bool>& taken,
                                                          std::optional<NewNumber> after) const {
    const std::vector<bool>& master = Indexed(master_, kMasterLayout, MasterCount()).numbers;
    const std::vector<bool>& emaster = Indexed(emaster_, kEmasterLayout, EmasterCount()).numbers;
    const std::vector<bool>& xmaster = Indexed(xmaster_, kXmasterLayout, XmasterCount()).numbers;
    const auto isTaken = [&](std::uint32_t n) {
        return (n < taken.size() && taken[n]) || master[n] || emaster[n] || xmaster[n];
    };
    // `after` resumes just past an earlier pick. {7, false} tries 8 onward. An XMASTER pick starts
    // the low range at kMaxMasterRecords + 1, which skips that loop entirely.
    const std::uint32_t masterFrom = !after             ? 1
                                     : after->inXmaster ? kMaxMasterRecords + 1
                                                        : after->number + 1;
    const std::uint32_t xmasterFrom = after && after->inXmaster ? after->number + 1 : kFirstXmasterNumber;
    if (MasterCount() < kMaxMasterRecords && EmasterCount() < kMaxMasterRecords) {
        for (std::uint32_t n = masterFrom; n <= kMaxMasterRecords; ++n) {
            if (!isTaken(n))
                return NewNumber{n, false};
        }
    }
    for (std::uint32_t n = xmasterFrom; n <= 0xFFFF; ++n) {
        if (!isTaken(n))
            return NewNumber{n, true};
    }
    // Every candidate in both ranges is taken.
    return std::nullopt;
}

} // namespace metastock
} // namespace tessaly
