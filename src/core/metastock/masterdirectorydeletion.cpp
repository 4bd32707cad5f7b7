// SPDX-License-Identifier: GPL-3.0-or-later
// A security taken out of the master files; the first XMASTER security moves into a freed number.
#include "core/metastock/datafile.h"
#include "core/metastock/littleendian.h"
#include "core/metastock/masterdirectory.h"
#include "core/metastock/metastockdates.h"

namespace tessaly::metastock {

namespace {

// Later bytes shift down by `size`; the caller keeps offset + size within the vector.
void Erase(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// Bytes from `offset` on shift up by N, making room for the record.
template <std::size_t N>
void Insert(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::array<std::uint8_t, N>& record) {
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), record.begin(), record.end());
}

// Copies of the three master files, with the counts of records they will hold, edited by a deletion
// before they take the files' place.
struct MasterCopies {
    std::vector<std::uint8_t> master;
    std::vector<std::uint8_t> emaster;
    std::vector<std::uint8_t> xmaster;
    std::size_t masterCount;
    std::size_t emasterCount;
    std::size_t xmasterCount;
};

// Takes record `index` out of XMASTER's bytes, which then hold `count` records.
void EraseXmasterRecord(std::vector<std::uint8_t>& xmaster, std::size_t index, std::size_t count) {
    Erase(xmaster, kXmasterHeaderSize + index * kXmasterRecordSize, kXmasterRecordSize);
    xmaster.back() = 0;
    // Both count fields are set to the remaining count; the next-number field is left as it was.
    WriteU32(xmaster.data() + kXmasterCountOffset, static_cast<std::uint32_t>(count));
    WriteU32(xmaster.data() + kXmasterCountAgainOffset, static_cast<std::uint32_t>(count));
}

// Lists XMASTER's first security, `moved`, in MASTER and EMASTER under the freed `number`, and
// takes it out of XMASTER.
void PromoteIntoCopies(MasterCopies& copies, const MetaStockSecurity& moved, std::uint32_t number) {
    // The moved security takes the freed number; its name is cut to MASTER's width and its long
    // XMASTER dates are turned short.
    const SecurityFields fields{number,
                                moved.symbol,
                                std::string_view(moved.name).substr(0, kMasterNameWidth),
                                moved.periodicity,
                                ShortDate(moved.firstDate),
                                ShortDate(moved.lastDate)};
    // Inserted just past the last counted record, so MASTER and EMASTER list the moved security
    // last.
    Insert(copies.master, kMasterHeaderSize + copies.masterCount * kMasterRecordSize,
           MakeMasterRecord(fields, true));
    ++copies.masterCount;
    Insert(copies.emaster, kEmasterHeaderSize + copies.emasterCount * kEmasterRecordSize,
           MakeEmasterRecord(fields, true));
    ++copies.emasterCount;
    // The count drops before the erase, which writes the remaining count into both XMASTER count
    // fields.
    --copies.xmasterCount;
    EraseXmasterRecord(copies.xmaster, 0, copies.xmasterCount);
}

} // namespace

Result<Deletion, MetaStockError> MasterDirectory::Delete(std::string_view symbol) {
    if (!IsOpen())
        return NoFolder();
    // MASTER is searched first because DeleteListed needs its index; EMASTER then wins over
    // XMASTER, and a match in MASTER alone marks a stray record whose deletion leaves no data file
    // to remove or move.
    const auto masterIndex = MasterIndexOf(symbol);
    if (const auto emasterIndex = EmasterIndexOf(symbol))
        return DeleteListed(*emasterIndex, masterIndex);
    if (const auto index = XmasterIndexOf(symbol))
        return DeleteFromXmaster(*index);
    if (masterIndex) {
        if (MetaStockResult deleted = DeleteStrayMasterRecord(*masterIndex); !deleted)
            return deleted.Error();
        return Deletion{};
    }
    return NoSuchSecurity(symbol);
}

Result<Deletion, MetaStockError> MasterDirectory::DeleteListed(std::size_t emasterIndex,
                                                               std::optional<std::size_t> masterIndex) {
    const std::uint32_t number = ReadU16(EmasterRecordAt(emasterIndex) + kEmasterNumberOffset);
    // removed is the data file as the folder names it; movedTo is the plain name, which a promoted
    // security's file will take.
    Deletion deletion{DataFilePath(number), std::nullopt, folder_ / DataFileName(number)};
    // Copies of all three files are edited; EMASTER's count already allows for the record erased
    // below.
    MasterCopies copies{master_.bytes, emaster_.bytes,     xmaster_.bytes,
                        MasterCount(), EmasterCount() - 1, XmasterCount()};
    if (masterIndex) {
        Erase(copies.master, kMasterHeaderSize + *masterIndex * kMasterRecordSize, kMasterRecordSize);
        --copies.masterCount;
    }
    Erase(copies.emaster, kEmasterHeaderSize + emasterIndex * kEmasterRecordSize, kEmasterRecordSize);

    // The first XMASTER security moves into the freed number.
    const bool promote = copies.xmasterCount > 0 && number >= 1 && number <= kMaxMasterRecords;
    if (promote) {
        const MetaStockSecurity moved = XmasterEntry(0);
        PromoteIntoCopies(copies, moved, number);
        // Example: deleting number 7 while XMASTER's first security has 300 gives removed = the
        // file of 7, movedFrom = the file of 300, and movedTo = folder / DataFileName(7). A first
        // XMASTER security numbered below kFirstXmasterNumber leaves movedFrom empty, so no data
        // file is renamed.
        if (moved.fileNumber >= kFirstXmasterNumber)
            deletion.movedFrom = DataFilePath(moved.fileNumber);
    }
    WriteU16(copies.master.data(), static_cast<std::uint16_t>(copies.masterCount));
    WriteU16(copies.emaster.data(), static_cast<std::uint16_t>(copies.emasterCount));

    // A file whose count reaches 0 is removed rather than written; XMASTER is written only when a
    // security left it.
    MetaStockResult written = ReplaceOrRemove(master_, std::move(copies.master), copies.masterCount);
    if (written)
        written = ReplaceOrRemove(emaster_, std::move(copies.emaster), copies.emasterCount);
    if (written && promote)
        written = ReplaceOrRemove(xmaster_, std::move(copies.xmaster), copies.xmasterCount);
    if (!written)
        return written.Error();
    return deletion;
}

Result<Deletion, MetaStockError> MasterDirectory::DeleteFromXmaster(std::size_t index) {
    const std::uint32_t number = ReadU16(XmasterRecordAt(index) + kXmasterNumberOffset);
    std::vector<std::uint8_t> xmaster = xmaster_.bytes;
    const std::size_t count = XmasterCount() - 1;
    EraseXmasterRecord(xmaster, index, count);
    // Erasing XMASTER's only record brings the count to 0, so XMASTER itself is removed.
    if (MetaStockResult written = ReplaceOrRemove(xmaster_, std::move(xmaster), count); !written)
        return written.Error();
    Deletion deletion;
    // Only a number of kFirstXmasterNumber or more marks a data file to remove.
    if (number >= kFirstXmasterNumber)
        deletion.removed = DataFilePath(number);
    return deletion;
}

MetaStockResult MasterDirectory::DeleteStrayMasterRecord(std::size_t index) {
    std::vector<std::uint8_t> master = master_.bytes;
    Erase(master, kMasterHeaderSize + index * kMasterRecordSize, kMasterRecordSize);
    WriteU16(master.data(), static_cast<std::uint16_t>(MasterCount() - 1));
    // The default Symbols::Changed empties MASTER's index, since later records shift down one
    // place; no data file is named, as the security has no EMASTER entry.
    return Replace(master_, std::move(master));
}

} // namespace tessaly::metastock
