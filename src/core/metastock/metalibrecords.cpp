// SPDX-License-Identifier: GPL-3.0-or-later
// The records of MetaLib's current data file: reading them, and changes that replace the file whole.
#include "core/metastock/metalib.h"

#include <algorithm>

namespace tessaly {

using namespace metastock;

int MetaLib::RewriteSlots(std::vector<std::uint8_t> slots) {
    const std::filesystem::path path = data_.Path();
    if (const int error = WriteDataFile(path, std::move(slots)); error != 0)
        return Fail(path.filename().string() + ": " + ErrorReason(error));
    // A file waiting in a batch cannot be read back before the batch is committed.
    if (batch_) {
        data_.Close();
        return 0;
    }
    return data_.Open(path, false) ? 0 : Fail(path.filename().string() + ": " + ErrorReason(data_.Error()));
}

// Writes `values` from `slot` on (past the end they are appended) and replaces the file with the result.
int MetaLib::WriteValues(std::size_t slot, std::span<const RecordValues> values) {
    std::vector<std::uint8_t> slots;
    if (!data_.IsOpen() || !data_.ReadSlots(slots) || slots.empty() || slot == 0 ||
        slot * kDataRecordSize > slots.size() || slot + values.size() > kMaxDataSlots)
        return 1;
    slots.resize(std::max(slots.size(), (slot + values.size()) * kDataRecordSize));
    for (std::size_t i = 0; i < values.size(); ++i)
        EncodeRecord(values[i], slots.data() + (slot + i) * kDataRecordSize);
    return RewriteSlots(std::move(slots));
}

int MetaLib::ReplaceRecords(std::span<const DataRecord> records) {
    if (!data_.IsOpen() || records.size() + 1 > kMaxDataSlots)
        return Fail("too many records");
    std::vector<std::uint8_t> slots((records.size() + 1) * kDataRecordSize, 0);
    for (std::size_t i = 0; i < records.size(); ++i)
        EncodeRecord(ValuesOf(records[i]), slots.data() + (i + 1) * kDataRecordSize);
    return RewriteSlots(std::move(slots));
}

int MetaLib::AddRecord(std::int32_t date, float open, float high, float low, float close, float volume,
                       float openInterest) {
    const RecordValues values{static_cast<float>(date), open, high, low, close, volume, openInterest};
    return WriteValues(data_.Slots(), std::span(&values, 1));
}

int MetaLib::UpdateLastRecord(std::int32_t date, float open, float high, float low, float close, float volume,
                              float openInterest) {
    // A file holding only its header has no last record; its header is not overwritten.
    if (data_.Slots() < 2)
        return 1;
    const RecordValues values{static_cast<float>(date), open, high, low, close, volume, openInterest};
    return WriteValues(data_.Slots() - 1, std::span(&values, 1));
}

int MetaLib::AppendRecords(std::span<const DataRecord> records) {
    std::vector<RecordValues> values;
    values.reserve(records.size());
    for (const DataRecord& record : records)
        values.push_back(ValuesOf(record));
    return WriteValues(data_.Slots(), values);
}

int MetaLib::AddRecords(std::size_t count, const float* dates, const float* open, const float* high,
                        const float* low, const float* close, const float* volume,
                        const float* openInterest) {
    std::vector<RecordValues> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = {dates[i], open[i], high[i], low[i], close[i], volume[i], openInterest[i]};
    return WriteValues(data_.Slots(), values);
}

int MetaLib::GetFirstRecordDate(std::int32_t& date) {
    date = 0;
    if (!data_.IsOpen())
        return 1;
    DataRecord record;
    if (data_.Read(1, record))
        date = record.date;
    return 0;
}

int MetaLib::GetLastRecordDate(std::int32_t& date) {
    date = 0;
    if (!data_.IsOpen())
        return 1;
    DataRecord record;
    if (data_.Slots() >= 2 && data_.Read(data_.Slots() - 1, record))
        date = record.date;
    return 0;
}

int MetaLib::ReadRecords(std::vector<DataRecord>& records) {
    records.clear();
    return data_.IsOpen() && data_.ReadAll(records) ? 0 : 1;
}

int MetaLib::FindRecord(std::int32_t date, int& found) {
    found = 0;
    std::vector<DataRecord> records;
    if (ReadRecords(records) != 0)
        return 1;
    found = std::any_of(records.begin(), records.end(), [&](const DataRecord& r) { return r.date == date; });
    return 0;
}

int MetaLib::UpdateRecord(std::int32_t date, std::int32_t newDate, float open, float high, float low,
                          float close, float volume, float openInterest) {
    std::vector<DataRecord> records;
    if (ReadRecords(records) != 0)
        return 1;
    const auto match =
        std::find_if(records.begin(), records.end(), [&](const DataRecord& r) { return r.date == date; });
    if (match == records.end())
        return 0;
    const RecordValues values{static_cast<float>(newDate), open, high, low, close, volume, openInterest};
    return WriteValues(static_cast<std::size_t>(match - records.begin()) + 1, std::span(&values, 1));
}

int MetaLib::DeleteRecord(std::int32_t date) {
    std::vector<DataRecord> records;
    if (ReadRecords(records) != 0)
        return 1;
    const auto match =
        std::find_if(records.begin(), records.end(), [&](const DataRecord& r) { return r.date == date; });
    if (match == records.end())
        return 0;
    std::vector<std::uint8_t> slots;
    if (!data_.ReadSlots(slots))
        return 1;
    const std::size_t slot = static_cast<std::size_t>(match - records.begin()) + 1;
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(slot * kDataRecordSize),
                slots.begin() + static_cast<std::ptrdiff_t>((slot + 1) * kDataRecordSize));
    return RewriteSlots(std::move(slots));
}

int MetaLib::DeleteRecords(std::int32_t from, std::int32_t to) {
    // The same result as DeleteRecord for every value from `from` to `to` (the first record of each
    // date in the range goes), in one pass however wide the range.
    std::vector<DataRecord> records;
    if (ReadRecords(records) != 0)
        return 1;
    std::vector<std::int32_t> removedDates;
    std::vector<RecordValues> kept;
    for (const DataRecord& record : records) {
        const bool inRange = record.date >= from && record.date <= to;
        if (inRange &&
            std::find(removedDates.begin(), removedDates.end(), record.date) == removedDates.end()) {
            removedDates.push_back(record.date);
            continue;
        }
        kept.push_back(ValuesOf(record));
    }
    if (removedDates.empty())
        return 0;
    std::vector<std::uint8_t> slots;
    if (!data_.ReadSlots(slots))
        return 1;
    slots.resize(kDataRecordSize * (kept.size() + 1));
    for (std::size_t i = 0; i < kept.size(); ++i)
        EncodeRecord(kept[i], slots.data() + (i + 1) * kDataRecordSize);
    return RewriteSlots(std::move(slots));
}

} // namespace tessaly
