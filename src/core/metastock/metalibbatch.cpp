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
}

int MetaLib::WriteDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots) {
    return batch_ ? QueueDataFile(path, std::move(slots)) : ReplaceDataFile(path, std::move(slots));
}

int MetaLib::QueueDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots) {
    if (const int error = PrepareDataFile(path, slots); error != 0)
        return error;
    auto file = std::make_unique<AtomicFile>(path);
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
        CommitMasters(failures);
    batch_.reset();
    numbersOnDisk_.reset();
    for (MasterFile* file : {&emaster_, &master_, &xmaster_})
        file->waiting = false;
    return failures;
}

void MetaLib::CommitMasters(std::vector<std::string>& failures) {
    DurableBatch masters;
    for (MasterFile* file : {&emaster_, &master_, &xmaster_}) {
        if (!file->waiting)
            continue;
        auto output = std::make_unique<AtomicFile>(file->path);
        const std::string_view bytes(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size());
        // MASTER never goes in without the EMASTER before it.
        if (!output->IsOpen() || !output->Write(bytes) || !masters.Add(output)) {
            failures.push_back(FailureOf(*output));
            return;
        }
    }
    for (const auto& failed : masters.Commit())
        failures.push_back(FailureOf(*failed));
}

} // namespace tessaly
