// SPDX-License-Identifier: GPL-3.0-or-later
// The maintenance operations of MetaLib: renaming and deleting securities.
#include "core/datafile/securityfiles.h"
#include "core/metastock/littleendian.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>

namespace tessaly {

using namespace metastock;

namespace {

// The range from `offset` to `offset + size` must lie inside `bytes`; later bytes shift down to
// close the gap.
void Erase(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// `offset` may equal the size, which appends the record.
template <std::size_t N>
void Insert(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::array<std::uint8_t, N>& record) {
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), record.begin(), record.end());
}

// A failed removal, a missing file included, is not reported.
void RemoveFile(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

// A rename is tried first. When it fails, as it can across file systems, the file is copied over
// `to`, and the source is removed only after the copy succeeded. A failed copy leaves both files
// as they were, and nothing is reported.
void MoveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (!error)
        return;
    if (std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error))
        std::filesystem::remove(from, error);
}

// Copies of the three master files, with the counts of records they will hold, edited by a deletion
// before they take the files' place.
struct MasterCopies {
    std::vector<std::uint8_t> master;
    std::vector<std::uint8_t> emaster;
    std::vector<std::uint8_t> xmaster;
    // These counts are kept in step with the edits and are written into the headers only once all
    // edits are done.
    std::size_t masterCount;
    std::size_t emasterCount;
    std::size_t xmasterCount;
};

// Takes record `index` out of XMASTER's bytes, which then hold `count` records.
void EraseXmasterRecord(std::vector<std::uint8_t>& xmaster, std::size_t index, std::size_t count) {
    Erase(xmaster, kXmasterHeaderSize + index * kXmasterRecordSize, kXmasterRecordSize);
    xmaster.back() = 0;
    // Both count copies are written so that they stay equal, as CheckCounts expects.
    WriteU32(xmaster.data() + kXmasterCountOffset, static_cast<std::uint32_t>(count));
    WriteU32(xmaster.data() + kXmasterCountAgainOffset, static_cast<std::uint32_t>(count));
}

// Lists XMASTER's first security, `moved`, in MASTER and EMASTER under the freed `number`, and
// takes it out of XMASTER.
void PromoteIntoCopies(MasterCopies& copies, const MetaStockSecurity& moved, std::uint32_t number) {
    // The name is cut to kMasterNameWidth, the width MASTER and EMASTER keep for it.
    const SecurityFields fields{number,
                                moved.symbol,
                                std::string_view(moved.name).substr(0, kMasterNameWidth),
                                moved.periodicity,
                                ShortDate(moved.firstDate),
                                ShortDate(moved.lastDate)};
    // The record goes after the last one, at the header size plus the count times the record size,
    // and the count then grows by one.
    Insert(copies.master, kMasterHeaderSize + copies.masterCount * kMasterRecordSize,
           MakeMasterRecord(fields, true));
    ++copies.masterCount;
    Insert(copies.emaster, kEmasterHeaderSize + copies.emasterCount * kEmasterRecordSize,
           MakeEmasterRecord(fields, true));
    ++copies.emasterCount;
    // The count drops before the erase because EraseXmasterRecord writes the count the file will
    // hold afterwards.
    --copies.xmasterCount;
    EraseXmasterRecord(copies.xmaster, 0, copies.xmasterCount);
}

} // namespace

MetaStockResult MetaLib::ChangeSecurity(std::string_view symbol, std::string_view newName,
                                        std::string_view newSymbol) {
    if (!IsFolderOpen())
        return NoFolder();
    // The symbol is cut to the stored symbol width, so a longer argument still finds the record.
    const std::string stored(symbol.substr(0, std::min(symbol.size(), kSymbolWidth)));
    bool found = false;
    if (const auto index = MasterIndexOf(stored)) {
        MasterRecord record{};
        std::copy_n(MasterRecordAt(*index), record.size(), record.begin());
        PutText(record.data() + kMasterSymbolOffset, kSymbolWidth, newSymbol);
        PutText(record.data() + kMasterNameOffset, kMasterNameWidth, newName);
        // A failed MASTER write stops before EMASTER or XMASTER is touched.
        if (MetaStockResult put =
                Put(master_, kMasterHeaderSize + *index * kMasterRecordSize, record.data(), record.size());
            !put)
            return put;
        found = true;
    }
    // A security found in EMASTER is not looked up in XMASTER.
    if (const auto index = EmasterIndexOf(stored)) {
        EmasterRecord record{};
        std::copy_n(EmasterRecordAt(*index), record.size(), record.begin());
        PutText(record.data() + kEmasterSymbolOffset, kSymbolWidth, newSymbol);
        PutText(record.data() + kEmasterNameOffset, kMasterNameWidth, newName);
        return Put(emaster_, kEmasterHeaderSize + *index * kEmasterRecordSize, record.data(), record.size());
    }
    if (const auto index = XmasterIndexOf(stored)) {
        XmasterRecord record{};
        std::copy_n(XmasterRecordAt(*index), record.size(), record.begin());
        PutText(record.data() + kXmasterSymbolOffset, kSymbolWidth, newSymbol);
        PutText(record.data() + kXmasterNameOffset, kXmasterNameWidth, newName);
        return Put(xmaster_, kXmasterHeaderSize + *index * kXmasterRecordSize, record.data(), record.size());
    }
    // When the security is found only in MASTER, the MASTER change alone counts as success.
    if (found)
        return {};
    return NoSuchSecurity(symbol);
}

MetaStockResult MetaLib::DeleteSecurity(std::string_view symbol) {
    if (!IsFolderOpen())
        return NoFolder();
    // The open data file is closed first, since the deletion may remove or rename data files.
    data_.Close();
    const auto masterIndex = MasterIndexOf(symbol);
    // EMASTER is tried first, then XMASTER, then a MASTER record that EMASTER does not list.
    // MASTER's index is looked up beforehand so that a listed security's MASTER record goes with
    // it.
    if (const auto emasterIndex = EmasterIndexOf(symbol))
        return DeleteListedSecurity(*emasterIndex, masterIndex);
    if (const auto index = XmasterIndexOf(symbol))
        return DeleteXmasterSecurity(*index);
    if (masterIndex)
        return DeleteStrayMasterRecord(*masterIndex);
    return NoSuchSecurity(symbol);
}

MetaStockResult MetaLib::DeleteListedSecurity(std::size_t emasterIndex,
                                              std::optional<std::size_t> masterIndex) {
    const std::uint32_t number = ReadU16(EmasterRecordAt(emasterIndex) + kEmasterNumberOffset);
    const auto dataPath = DataFilePath(number);
    // The EMASTER count already drops by one here; MASTER's count drops only when the security is
    // in MASTER too.
    MasterCopies copies{master_.bytes, emaster_.bytes,     xmaster_.bytes,
                        MasterCount(), EmasterCount() - 1, XmasterCount()};
    if (masterIndex) {
        Erase(copies.master, kMasterHeaderSize + *masterIndex * kMasterRecordSize, kMasterRecordSize);
        --copies.masterCount;
    }
    Erase(copies.emaster, kEmasterHeaderSize + emasterIndex * kEmasterRecordSize, kEmasterRecordSize);

    // The first XMASTER security moves into the freed number.
    std::optional<std::filesystem::path> promotedFrom;
    // For example, deleting number 7 lists XMASTER's first security as number 7 in MASTER and
    // EMASTER. If that security's own number is kFirstXmasterNumber or more, its data file moves
    // to number 7's name after the writes.
    const bool promote = copies.xmasterCount > 0 && number >= 1 && number <= kMaxMasterRecords;
    if (promote) {
        const MetaStockSecurity moved = XmasterEntry(0);
        PromoteIntoCopies(copies, moved, number);
        if (moved.fileNumber >= kFirstXmasterNumber)
            promotedFrom = DataFilePath(moved.fileNumber);
    }
    WriteU16(copies.master.data(), static_cast<std::uint16_t>(copies.masterCount));
    WriteU16(copies.emaster.data(), static_cast<std::uint16_t>(copies.emasterCount));

    // The files are replaced in the order MASTER, EMASTER, XMASTER, the last only when a promotion
    // changed it. Any failure returns before data files are removed or moved.
    MetaStockResult written = ReplaceOrRemove(master_, std::move(copies.master), copies.masterCount);
    if (written)
        written = ReplaceOrRemove(emaster_, std::move(copies.emaster), copies.emasterCount);
    if (written && promote)
        written = ReplaceOrRemove(xmaster_, std::move(copies.xmaster), copies.xmasterCount);
    if (!written)
        return written;
    // The old data file goes before the promoted one is moved onto its name.
    RemoveFile(dataPath);
    if (promotedFrom)
        MoveFile(*promotedFrom, folder_ / DataFileName(number));
    return {};
}

MetaStockResult MetaLib::DeleteXmasterSecurity(std::size_t index) {
    const std::uint32_t number = ReadU16(XmasterRecordAt(index) + kXmasterNumberOffset);
    std::vector<std::uint8_t> xmaster = xmaster_.bytes;
    const std::size_t count = XmasterCount() - 1;
    EraseXmasterRecord(xmaster, index, count);
    if (MetaStockResult written = ReplaceOrRemove(xmaster_, std::move(xmaster), count); !written)
        return written;
    // XMASTER records numbered below kFirstXmasterNumber keep their data file.
    if (number >= kFirstXmasterNumber)
        RemoveFile(DataFilePath(number));
    return {};
}

// Replace is used here, not ReplaceOrRemove, so MASTER stays even with no records left, and no
// data file is touched.
MetaStockResult MetaLib::DeleteStrayMasterRecord(std::size_t index) {
    std::vector<std::uint8_t> master = master_.bytes;
    Erase(master, kMasterHeaderSize + index * kMasterRecordSize, kMasterRecordSize);
    WriteU16(master.data(), static_cast<std::uint16_t>(MasterCount() - 1));
    return Replace(master_, std::move(master));
}

MetaStockResult MetaLib::ReplaceOrRemove(MasterFile& file, std::vector<std::uint8_t> bytes,
                                         std::size_t count) {
    // An emptied file is removed instead of written, and Remove's outcome does not change the
    // success returned.
    if (count == 0) {
        Remove(file);
        return {};
    }
    return Replace(file, std::move(bytes));
}

MetaStockResult MetaLib::DeleteSecurityByFile(std::string_view fileName) {
    if (!IsFolderOpen())
        return NoFolder();
    std::uint32_t number = 0;
    // F or f is accepted, followed by digits up to a dot or the end: "F12.DAT" reads as 12, while
    // "F", "F.DAT" and "FX.DAT" are refused.
    bool valid = fileName.size() > 1 && (fileName[0] == 'F' || fileName[0] == 'f');
    std::size_t i = 1;
    for (; valid && i < fileName.size() && fileName[i] != '.'; ++i) {
        const char c = fileName[i];
        // Digits are refused once the number passes 0xFFFF, which bounds the value before it can
        // overflow.
        if (c < '0' || c > '9' || number > 0xFFFF)
            valid = false;
        else
            number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    valid = valid && i > 1;
    std::optional<std::string> symbol;
    // MASTER is searched first, comparing its one-byte number, so a number above 255 can match
    // only in XMASTER. EMASTER is not searched.
    for (std::size_t r = 0, count = MasterCount(); valid && !symbol && r < count; ++r)
        if (MasterRecordAt(r)[0] == number)
            symbol = GetText(MasterRecordAt(r) + kMasterSymbolOffset, kSymbolWidth);
    for (std::size_t r = 0, count = XmasterCount(); valid && !symbol && r < count; ++r)
        if (ReadU16(XmasterRecordAt(r) + kXmasterNumberOffset) == number)
            symbol = GetText(XmasterRecordAt(r) + kXmasterSymbolOffset, kSymbolWidth);
    if (!symbol)
        return MetaStockError{MetaStockError::Kind::NoSecurity, "no security has " + std::string(fileName)};
    // Deleting by symbol means the symbol's EMASTER listing, if there is one, decides which
    // records go.
    return DeleteSecurity(*symbol);
}

} // namespace tessaly
