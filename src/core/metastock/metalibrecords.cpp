// SPDX-License-Identifier: GPL-3.0-or-later
// The records of MetaLib's current data file: reading them, and changes that replace the file whole.
#include "core/metastock/metalib.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>
#include <string>

namespace tessaly {

using namespace metastock;

namespace {

MetaStockError NoDataFile() {
    return {MetaStockError::Kind::NoDataFile, "no data file open"};
}

// The short date is shown as a long date in the message.
MetaStockError NoSuchRecord(std::int32_t date) {
    return {MetaStockError::Kind::NoSuchRecord, "no record of " + std::to_string(LongDate(date))};
}

} // namespace

// In a batch the file is queued and the data file left closed; otherwise the file is reopened so
// that later reads see the new contents.
MetaStockResult MetaLib::RewriteSlots(std::vector<std::uint8_t> slots) {
    const std::filesystem::path path = data_.Path();
    if (const int error = WriteDataFile(path, std::move(slots)); error != 0)
        return FileError(path.filename().string() + ": " + ErrorReason(error));
    // A file waiting in a batch cannot be read back before the batch is committed.
    if (batch_) {
        data_.Close();
        return {};
    }
    if (!data_.Open(path, false))
        return FileError(path.filename().string() + ": " + ErrorReason(data_.Error()));
    return {};
}

// Writes `values` from `slot` on (past the end they are appended) and replaces the file with the result.
MetaStockResult MetaLib::WriteValues(std::size_t slot, std::span<const RecordValues> values) {
    // The whole file is read, changed in memory and written back through RewriteSlots.
    if (!data_.IsOpen())
        return NoDataFile();
    std::optional<std::vector<std::uint8_t>> read = data_.ReadSlots();
    const std::string name = data_.Path().filename().string();
    // Slot 0 is the header, so writing starts at 1 and may begin at most one slot past the end.
    // With four slots (the header and three records), slot 4 appends and slot 5 is refused.
    if (!read || read->empty() || slot == 0 || slot * kDataRecordSize > read->size())
        return FileError(name + ": damaged");
    std::vector<std::uint8_t>& slots = *read;
    if (slot + values.size() > kMaxDataSlots)
        return FileError(name + ": too many records");
    // The file only grows here; slots past the written ones keep their bytes.
    slots.resize(std::max(slots.size(), (slot + values.size()) * kDataRecordSize));
    for (std::size_t i = 0; i < values.size(); ++i)
        EncodeRecord(values[i], slots.data() + (slot + i) * kDataRecordSize);
    return RewriteSlots(std::move(slots));
}

MetaStockResult MetaLib::ReplaceRecords(std::span<const DataRecord> records) {
    if (!data_.IsOpen())
        return NoDataFile();
    // One slot is needed beyond the records, for the header.
    if (records.size() + 1 > kMaxDataSlots)
        return FileError("too many records");
    return RewriteSlots(EncodeSlots(records));
}

MetaStockResult MetaLib::AddRecord(const DataRecord& record) {
    return AppendRecords(std::span(&record, 1));
}

MetaStockResult MetaLib::UpdateLastRecord(const DataRecord& record) {
    if (!data_.IsOpen())
        return NoDataFile();
    // A file holding only its header has no last record; its header is not overwritten.
    if (data_.Slots() < 2)
        return MetaStockError{MetaStockError::Kind::NoSuchRecord, "no records"};
    const RecordValues values = ValuesOf(record);
    // The last record is at Slots() - 1, slot 0 being the header.
    return WriteValues(data_.Slots() - 1, std::span(&values, 1));
}

MetaStockResult MetaLib::AppendRecords(std::span<const DataRecord> records) {
    std::vector<RecordValues> values;
    values.reserve(records.size());
    for (const DataRecord& record : records)
        values.push_back(ValuesOf(record));
    // Starting at Slots() puts the first record just past the end. An empty span rewrites the file
    // as it is.
    return WriteValues(data_.Slots(), values);
}

Result<std::int32_t, MetaStockError> MetaLib::FirstRecordDate() {
    if (!data_.IsOpen())
        return NoDataFile();
    const auto record = data_.Read(1);
    // A result of 0 stands for no record at slot 1.
    return record ? record->date : 0;
}

Result<std::int32_t, MetaStockError> MetaLib::LastRecordDate() {
    if (!data_.IsOpen())
        return NoDataFile();
    // A header-only file has no last record, so nothing is read.
    const auto record = data_.Slots() >= 2 ? data_.Read(data_.Slots() - 1) : std::nullopt;
    return record ? record->date : 0;
}

Result<std::vector<DataRecord>, MetaStockError> MetaLib::ReadRecords() {
    if (!data_.IsOpen())
        return NoDataFile();
    auto records = data_.ReadAll();
    if (!records)
        return FileError(data_.Path().filename().string() + ": cannot be read");
    return std::move(*records);
}

// ReadRecords reads whatever data file is open once FindSecurity succeeds.
Result<std::vector<DataRecord>, MetaStockError> MetaLib::ReadRecordsOf(std::string_view symbol) {
    if (const MetaStockResult found = FindSecurity(symbol); !found)
        return found.Error();
    return ReadRecords();
}

// The first record of `date` is found, and its slot is its index plus one for the header: with
// dates A, B, B, date B is slot 2.
Result<std::size_t, MetaStockError> MetaLib::SlotOfRecord(std::int32_t date) {
    auto records = ReadRecords();
    if (!records)
        return records.Error();
    const auto& all = records.Value();
    const auto match =
        std::find_if(all.begin(), all.end(), [&](const DataRecord& r) { return r.date == date; });
    if (match == all.end())
        return NoSuchRecord(date);
    return static_cast<std::size_t>(match - all.begin()) + 1;
}

MetaStockResult MetaLib::UpdateRecord(std::int32_t date, const DataRecord& record) {
    const auto slot = SlotOfRecord(date);
    if (!slot)
        return slot.Error();
    const RecordValues values = ValuesOf(record);
    return WriteValues(slot.Value(), std::span(&values, 1));
}

MetaStockResult MetaLib::DeleteRecord(std::int32_t date) {
    const auto slot = SlotOfRecord(date);
    if (!slot)
        return slot.Error();
    // The slots are read again so that only that slot's bytes are erased, while the others keep
    // their bytes as stored.
    std::optional<std::vector<std::uint8_t>> slots = data_.ReadSlots();
    if (!slots)
        return FileError(data_.Path().filename().string() + ": cannot be read");
    slots->erase(slots->begin() + static_cast<std::ptrdiff_t>(slot.Value() * kDataRecordSize),
                 slots->begin() + static_cast<std::ptrdiff_t>((slot.Value() + 1) * kDataRecordSize));
    return RewriteSlots(std::move(*slots));
}

MetaStockResult MetaLib::DeleteRecords(std::int32_t from, std::int32_t to) {
    // The same result as DeleteRecord for every value from `from` to `to` (the first record of each
    // date in the range goes), in one pass however wide the range.
    const auto records = ReadRecords();
    if (!records)
        return records.Error();
    std::vector<std::int32_t> removedDates;
    std::vector<RecordValues> kept;
    for (const DataRecord& record : records.Value()) {
        const bool inRange = record.date >= from && record.date <= to;
        // Only the first record of each date in range goes. With dates 5, 5, 6, 9 and a range of 5
        // to 6, the first 5 and the 6 go, while the second 5 and the 9 stay.
        if (inRange &&
            std::find(removedDates.begin(), removedDates.end(), record.date) == removedDates.end()) {
            removedDates.push_back(record.date);
            continue;
        }
        kept.push_back(ValuesOf(record));
    }
    // When nothing matches, the file is left unwritten and success is returned.
    if (removedDates.empty())
        return {};
    std::optional<std::vector<std::uint8_t>> slots = data_.ReadSlots();
    if (!slots)
        return FileError(data_.Path().filename().string() + ": cannot be read");
    // The header slot's bytes are kept, the kept records are re-encoded from slot 1, and the rest
    // is cut off.
    slots->resize(kDataRecordSize * (kept.size() + 1));
    for (std::size_t i = 0; i < kept.size(); ++i)
        EncodeRecord(kept[i], slots->data() + (i + 1) * kDataRecordSize);
    return RewriteSlots(std::move(*slots));
}

} // namespace tessaly
