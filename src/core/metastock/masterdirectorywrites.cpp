// SPDX-License-Identifier: GPL-3.0-or-later
// The master files written: each replaced whole, at once or held for a batch.
#include "core/datafile/atomicfile.h"
#include "core/datafile/durablebatch.h"
#include "core/metastock/datafile.h"
#include "core/metastock/littleendian.h"
#include "core/metastock/masterdirectory.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>

namespace tessaly::metastock {

namespace {

// A failed write in the words of a message: "MASTER: disk full".
MetaStockError WriteError(const std::filesystem::path& path, const std::string& error) {
    // Matching "ermission denied" catches both "Permission" and "permission"; a message that
    // matches neither is passed on whole.
    const std::string_view reason = error.find("No space left") != std::string::npos ? "disk full"
                                    : error.find("ermission denied") != std::string::npos
                                        ? "permission denied"
                                        : std::string_view(error);
    return FileError(path.filename().string() + ": " + std::string(reason));
}

} // namespace

// While holding, the file's bytes are left empty until Replace gives them back, so anything read
// from them (counts, records) must be read first.
std::vector<std::uint8_t> MasterDirectory::BytesToChange(MasterFile& file) const {
    if (holding_)
        return std::move(file.bytes);
    return file.bytes;
}

MetaStockResult MasterDirectory::Put(MasterFile& file, std::size_t offset, const std::uint8_t* data,
                                     std::size_t size, Symbols symbols) {
    std::vector<std::uint8_t> bytes = BytesToChange(file);
    // A record that reaches past the end grows the file with zero bytes up to it.
    if (bytes.size() < offset + size)
        bytes.resize(offset + size);
    std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return Replace(file, std::move(bytes), symbols);
}

MetaStockResult MasterDirectory::Replace(MasterFile& file, std::vector<std::uint8_t> bytes, Symbols symbols) {
    if (symbols == Symbols::Changed)
        file.index = SymbolIndex{};
    // Held changes cannot fail: the bytes are stored and marked waiting for CommitHeld.
    if (holding_) {
        file.bytes = std::move(bytes);
        file.waiting = true;
        return {};
    }
    return WriteNow(file, std::move(bytes));
}

MetaStockResult MasterDirectory::WriteNow(MasterFile& file, std::vector<std::uint8_t> bytes) {
    // A master file is never written through a link out of the folder, nor into a FIFO.
    if (const int error = ReplaceableFile(file.path); error != 0)
        return FileError(file.path.filename().string() + ": " + ErrorReason(error));
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string error;
    if (!AtomicFile::WriteWhole(file.path, content, &error))
        return WriteError(file.path, error);
    // The folder is synced after the file replaces the old one; with folder_ empty, the file's own
    // parent folder is synced.
    SyncFolder(folder_.empty() ? file.path.parent_path() : folder_);
    // The bytes in memory change only after the write succeeds, so a failure leaves them matching
    // the file on disk.
    file.bytes = std::move(bytes);
    return {};
}

void MasterDirectory::Remove(MasterFile& file) {
    std::error_code error;
    // A failure to remove is ignored; the MasterFile is reset either way, so the file counts as
    // not open.
    std::filesystem::remove(file.path, error);
    file = MasterFile{};
}

MetaStockResult MasterDirectory::ReplaceOrRemove(MasterFile& file, std::vector<std::uint8_t> bytes,
                                                 std::size_t count) {
    if (count == 0) {
        Remove(file);
        return {};
    }
    return Replace(file, std::move(bytes));
}

void MasterDirectory::CommitHeld(std::vector<std::string>& failures) {
    DurableBatch masters;
    // Files go in the order EMASTER, MASTER, XMASTER. A file that fails before the batch commits
    // ends the call before masters.Commit() runs; its held bytes stay in memory, still marked
    // waiting.
    for (MasterFile* file : {&emaster_, &master_, &xmaster_}) {
        if (!file->waiting)
            continue;
        if (const int error = ReplaceableFile(file->path); error != 0) {
            failures.push_back(file->path.filename().string() + ": " + ErrorReason(error));
            return;
        }
        auto output = std::make_unique<AtomicFile>(file->path);
        const std::string_view bytes(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size());
        // MASTER never goes in without the EMASTER before it.
        if (!output->IsOpen() || !output->Write(bytes) || !masters.Add(output)) {
            failures.push_back(WriteFailure(*output));
            return;
        }
    }
    // Each file the batch fails to put in place is named in `failures`; waiting flags are cleared
    // only by Release().
    for (const auto& failed : masters.Commit())
        failures.push_back(WriteFailure(*failed));
}

void MasterDirectory::Release() {
    // Held bytes are not written here; a Release() without CommitHeld() leaves the changes only in
    // memory.
    holding_ = false;
    for (MasterFile* file : {&emaster_, &master_, &xmaster_})
        file->waiting = false;
}

} // namespace tessaly::metastock
