// SPDX-License-Identifier: GPL-3.0-or-later
// MetaLib's batch: many data files and master files replaced at the cost of a few syncs.
#include "core/metastock/metalib.h"

#include <cerrno>

namespace tessaly {

using namespace metastock;

void MetaLib::BeginBatch() {
    if (!batch_)
        batch_ = std::make_unique<DurableBatch>(DurableBatch::WriteStart::AtSync);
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
    // Nothing lists a new data file before the batch's master files go in: it is written in place.
    auto file = std::make_unique<AtomicFile>(
        path, missing ? AtomicFile::TargetState::Missing : AtomicFile::TargetState::RegularFile,
        AtomicFile::Placement::OwnNameWhenMissing);
    if (file->Write(SlotBytes(slots)) && batch_->Add(file))
        return 0;
    return file->ErrorNumber() != 0 ? file->ErrorNumber() : EIO;
}

std::vector<std::string> MetaLib::CommitBatch() {
    std::vector<std::string> failures;
    if (!batch_)
        return failures;
    for (const auto& failed : batch_->Commit())
        failures.push_back(WriteFailure(*failed));
    if (failures.empty())
        masters_.CommitHeld(failures);
    batch_.reset();
    dataFilesOnDisk_.reset();
    lastNew_.reset();
    masters_.Release();
    return failures;
}

} // namespace tessaly
