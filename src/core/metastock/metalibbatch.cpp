// SPDX-License-Identifier: GPL-3.0-or-later
// MetaLib's batch: many data files and master files replaced at the cost of a few syncs.
#include "core/metastock/metalib.h"

#include <sys/stat.h>

namespace tessaly {

using namespace metastock;

namespace {

std::string FailureOf(const AtomicFile& file) {
    return file.Target().filename().string() + ": " + ErrorReason(file.ErrorNumber());
}

} // namespace

void MetaLib::BeginBatch() {
    if (!batch_)
        batch_ = std::make_unique<DurableBatch>();
    masters_.Hold();
}

int MetaLib::WriteDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots) {
    return batch_ ? QueueDataFile(path, std::move(slots)) : ReplaceDataFile(path, std::move(slots));
}

int MetaLib::QueueDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots) {
    bool missing = false;
    if (const int error = PrepareDataFile(path, slots, &missing); error != 0)
        return error;
    // A new security's data file is not there yet: no link to follow, no permissions to keep.
    auto file = std::make_unique<AtomicFile>(path, missing ? AtomicFile::TargetState::Missing
                                                           : AtomicFile::TargetState::Unknown);
    if (!file->IsOpen())
        return file->ErrorNumber();
    // The mode a data file written alone gets.
    ::chmod(file->Temporary().c_str(), 0644);
    const std::string_view bytes(reinterpret_cast<const char*>(slots.data()), slots.size());
    if (!file->Write(bytes) || !batch_->Add(file))
        return file->ErrorNumber();
    return 0;
}

std::vector<std::string> MetaLib::CommitBatch() {
    std::vector<std::string> failures;
    if (!batch_)
        return failures;
    for (const auto& failed : batch_->Commit())
        failures.push_back(FailureOf(*failed));
    if (failures.empty())
        masters_.CommitHeld(failures);
    batch_.reset();
    dataFilesOnDisk_.reset();
    masters_.Release();
    return failures;
}

} // namespace tessaly
