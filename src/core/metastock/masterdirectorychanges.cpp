// SPDX-License-Identifier: GPL-3.0-or-later
// The master files changed: securities added, dated and renamed.
#include "core/metastock/littleendian.h"
#include "core/metastock/masterdirectory.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>

namespace tessaly::metastock {

MetaStockResult MasterDirectory::Add(const SecurityFields& fields, bool inXmaster) {
    return inXmaster ? AddXmasterRecord(fields) : AddMasterRecords(fields);
}

// Returns at once when XMASTER is open; otherwise writes a header-only file through WriteNow,
// which ignores holding_, so the file exists on disk before any held change lists a security in
// it.
MetaStockResult MasterDirectory::EnsureXmaster() {
    if (xmaster_.open)
        return {};
    const auto header = MakeXmasterHeader();
    xmaster_.path = folder_ / "XMASTER";
    MetaStockResult created = WriteNow(xmaster_, std::vector<std::uint8_t>(header.begin(), header.end()));
    if (!created) {
        // A failed write leaves xmaster_ as a fresh empty MasterFile, dropping the path set above,
        // so Has(Xmaster) stays false and a later call tries again.
        xmaster_ = MasterFile{};
        return created;
    }
    xmaster_.open = true;
    return {};
}

MetaStockResult MasterDirectory::AddXmasterRecord(const SecurityFields& fields) {
    if (MetaStockResult opened = EnsureXmaster(); !opened)
        return opened;
    // The count is read before BytesToChange, which while holding moves the bytes out and would
    // leave nothing to count.
    const std::size_t count = XmasterCount();
    const XmasterRecord record = MakeXmasterRecord(fields);
    std::vector<std::uint8_t> bytes = BytesToChange(xmaster_);
    // Cutting or padding to exactly the counted records puts the new one right after them: with a
    // count of 3, any bytes past the third record are dropped, the record becomes the fourth, and
    // both count fields become 4.
    bytes.resize(kXmasterHeaderSize + count * kXmasterRecordSize);
    bytes.insert(bytes.end(), record.begin(), record.end());
    WriteU32(bytes.data() + kXmasterCountOffset, static_cast<std::uint32_t>(count + 1));
    WriteU32(bytes.data() + kXmasterCountAgainOffset, static_cast<std::uint32_t>(count + 1));
    // The next-number field only rises: with 300 stored, adding number 260 keeps 300, while adding
    // 310 sets 311.
    WriteU32(bytes.data() + kXmasterNextOffset,
             std::max(ReadU32(bytes.data() + kXmasterNextOffset), fields.fileNumber + 1));
    return Replace(xmaster_, std::move(bytes), Symbols::Kept);
}

MetaStockResult MasterDirectory::AddMasterRecords(const SecurityFields& fields) {
    const MasterRecord masterRecord = MakeMasterRecord(fields);
    const EmasterRecord emasterRecord = MakeEmasterRecord(fields);
    const auto number = static_cast<std::uint16_t>(fields.fileNumber);

    // Both counts are taken before either file's bytes are moved out by BytesToChange.
    const std::size_t emasterCount = EmasterCount();
    const std::size_t masterCount = MasterCount();
    std::vector<std::uint8_t> emaster = BytesToChange(emaster_);
    emaster.resize(kEmasterHeaderSize + emasterCount * kEmasterRecordSize);
    emaster.insert(emaster.end(), emasterRecord.begin(), emasterRecord.end());
    WriteU16(emaster.data(), static_cast<std::uint16_t>(emasterCount + 1));
    // The header's highest file number never drops: with 12 stored, adding number 7 leaves 12.
    WriteU16(emaster.data() + 2, std::max(ReadU16(emaster.data() + 2), number));

    std::vector<std::uint8_t> master = BytesToChange(master_);
    master.resize(kMasterHeaderSize + masterCount * kMasterRecordSize);
    master.insert(master.end(), masterRecord.begin(), masterRecord.end());
    WriteU16(master.data(), static_cast<std::uint16_t>(masterCount + 1));
    WriteU16(master.data() + 2, std::max(ReadU16(master.data() + 2), number));

    // EMASTER first: a crash between the two leaves a MASTER that SyncMasterWithEmaster completes.
    if (MetaStockResult written = Replace(emaster_, std::move(emaster), Symbols::Kept); !written)
        return written;
    return Replace(master_, std::move(master), Symbols::Kept);
}

// Dates arrive in the short form MASTER and EMASTER store and are widened with LongDate only for
// XMASTER. MASTER is updated first when it lists the symbol; the result then comes from EMASTER,
// or from XMASTER when EMASTER does not list it.
MetaStockResult MasterDirectory::UpdateDates(std::string_view symbol, std::int32_t first, std::int32_t last,
                                             char letter) {
    if (!master_.open)
        return NoFolder();
    if (const auto index = MasterIndexOf(symbol)) {
        // The record is copied out and edited whole, then put back at its own offset with
        // Symbols::Kept, as only dates and the letter change.
        MasterRecord record{};
        std::copy_n(MasterRecordAt(*index), record.size(), record.begin());
        SetMasterDates(record.data(), first, last, letter);
        if (MetaStockResult put = Put(master_, kMasterHeaderSize + *index * kMasterRecordSize, record.data(),
                                      record.size(), Symbols::Kept);
            !put)
            return put;
    }
    if (!emaster_.open)
        return NoFolder();
    if (const auto index = EmasterIndexOf(symbol)) {
        EmasterRecord record{};
        std::copy_n(EmasterRecordAt(*index), record.size(), record.begin());
        SetEmasterDates(record.data(), first, last, letter);
        return Put(emaster_, kEmasterHeaderSize + *index * kEmasterRecordSize, record.data(), record.size(),
                   Symbols::Kept);
    }
    if (const auto index = XmasterIndexOf(symbol)) {
        XmasterRecord record{};
        std::copy_n(XmasterRecordAt(*index), record.size(), record.begin());
        SetXmasterDates(record.data(), LongDate(first), LongDate(last), letter);
        return Put(xmaster_, kXmasterHeaderSize + *index * kXmasterRecordSize, record.data(), record.size(),
                   Symbols::Kept);
    }
    return NoSuchSecurity(symbol);
}

MetaStockResult MasterDirectory::Change(std::string_view symbol, std::string_view newName,
                                        std::string_view newSymbol) {
    if (!IsOpen())
        return NoFolder();
    // The symbol is cut to kSymbolWidth characters so a longer one still finds its stored record;
    // the error below reports it uncut.
    const std::string stored(symbol.substr(0, std::min(symbol.size(), kSymbolWidth)));
    // Lets a match in MASTER alone count as success when neither EMASTER nor XMASTER lists the
    // symbol.
    bool found = false;
    if (const auto index = MasterIndexOf(stored)) {
        MasterRecord record{};
        std::copy_n(MasterRecordAt(*index), record.size(), record.begin());
        // Symbols::Changed below empties MASTER's symbol index, whose entry for the old symbol
        // would otherwise still point at the renamed record.
        PutText(record.data() + kMasterSymbolOffset, kSymbolWidth, newSymbol);
        PutText(record.data() + kMasterNameOffset, kMasterNameWidth, newName);
        if (MetaStockResult put = Put(master_, kMasterHeaderSize + *index * kMasterRecordSize, record.data(),
                                      record.size(), Symbols::Changed);
            !put)
            return put;
        found = true;
    }
    if (const auto index = EmasterIndexOf(stored)) {
        EmasterRecord record{};
        std::copy_n(EmasterRecordAt(*index), record.size(), record.begin());
        PutText(record.data() + kEmasterSymbolOffset, kSymbolWidth, newSymbol);
        // EMASTER's name field is written at MASTER's name width; only XMASTER takes the wider
        // kXmasterNameWidth.
        PutText(record.data() + kEmasterNameOffset, kMasterNameWidth, newName);
        return Put(emaster_, kEmasterHeaderSize + *index * kEmasterRecordSize, record.data(), record.size(),
                   Symbols::Changed);
    }
    if (const auto index = XmasterIndexOf(stored)) {
        XmasterRecord record{};
        std::copy_n(XmasterRecordAt(*index), record.size(), record.begin());
        PutText(record.data() + kXmasterSymbolOffset, kSymbolWidth, newSymbol);
        PutText(record.data() + kXmasterNameOffset, kXmasterNameWidth, newName);
        return Put(xmaster_, kXmasterHeaderSize + *index * kXmasterRecordSize, record.data(), record.size(),
                   Symbols::Changed);
    }
    if (found)
        return {};
    return NoSuchSecurity(symbol);
}

MetaStockResult MasterDirectory::SyncMasterWithEmaster() {
    if (!IsOpen())
        return NoFolder();
    // Only a MASTER that lists other securities than EMASTER is rewritten; the dates and other bytes
    // of one that agrees stay as they are.
    if (MasterAgreesWithEmaster())
        return {};
    // The rebuilt MASTER keeps the old header bytes and gets one record per EMASTER entry, in
    // EMASTER's order, with EMASTER's long dates turned short.
    std::vector<std::uint8_t> master(master_.bytes.begin(), master_.bytes.begin() + kMasterHeaderSize);
    std::uint16_t highest = 0;
    for (std::size_t i = 0, count = EmasterCount(); i < count; ++i) {
        const MetaStockSecurity entry = EmasterEntry(i);
        const SecurityFields fields{
            entry.fileNumber,         entry.symbol, entry.name, entry.periodicity, ShortDate(entry.firstDate),
            ShortDate(entry.lastDate)};
        const MasterRecord record = MakeMasterRecord(fields);
        master.insert(master.end(), record.begin(), record.end());
        highest = std::max<std::uint16_t>(highest, static_cast<std::uint16_t>(entry.fileNumber));
    }
    WriteU16(master.data(), static_cast<std::uint16_t>(EmasterCount()));
    // The highest-number field keeps the larger of its old value and the highest number EMASTER
    // lists.
    WriteU16(master.data() + 2, std::max(ReadU16(master.data() + 2), highest));
    // The default Symbols::Changed empties MASTER's index, as records may now sit at other
    // positions.
    return Replace(master_, std::move(master));
}

} // namespace tessaly::metastock
