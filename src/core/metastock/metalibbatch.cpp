// SPDX-License-Identifier: GPL-3.0-or-later
// MetaLib's batch: many data files and master files replaced at the cost of a few syncs.
#include "core/metastock/metalib.h"

namespace tessaly {

using namespace metastock;

void MetaLib::BeginBatch() {
    if (!batch_)
        batch_ = std::make_unique<DataFileBatch>();
    lastNew_.reset();
    masters_.Hold();
}

int MetaLib::WriteDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots, bool missing) {
    return batch_ ? QueueDataFile(path, std::move(slots), missing) : ReplaceDataFile(path, std::move(slots));
}

int MetaLib::QueueDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots, bool missing) {
    // A new security's data file is not there yet: no link to refuse, no permissions to keep.
    if (const int error = missing ? SetSlotCount(slots) : PrepareDataFile(path, slots, &missing); error != 0)
        return error;
    return batch_->Add(path, slots, missing);
}

std::vector<std::string> MetaLib::CommitBatch() {
    std::vector<std::string> failures;
    if (!batch_)
        return failures;
    failures = batch_->Commit();
    if (failures.empty())
        masters_.CommitHeld(failures);
    batch_.reset();
    dataFilesOnDisk_.reset();
    lastNew_.reset();
    masters_.Release();
    return failures;
}

} // namespace tessaly
