// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/atomicfile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace tessaly {

// Replaces many files crash-safe at the cost of one sync instead of one per file. Each file is
// written whole under its temporary name (or in place, where its AtomicFile may be) and handed
// over closed but not synced; Commit() then
// syncs the file systems they are on once each, renames every file over its target and syncs each
// folder it renamed in. Until a file's rename every target keeps its old content, so a crash at any
// moment leaves each of them old or new. A batch destroyed without Commit() throws its files away.
class DurableBatch {
public:
    // When the disk starts writing a file handed over: as it is closed, a head start for the sync,
    // or only at the sync, all files at once, which costs a batch of many small files far less.
    enum class WriteStart { OnClose, AtSync };

    explicit DurableBatch(WriteStart start = WriteStart::OnClose)
        : start_(start) {}
    ~DurableBatch();
    DurableBatch(const DurableBatch&) = delete;
    DurableBatch& operator=(const DurableBatch&) = delete;

    // Closes a completely written file and takes it over for Commit(); a file waiting for the same
    // target is thrown away, as the later content would replace it anyway. False when the file
    // cannot be closed: the caller keeps it then, thrown away, its Error() saying why.
    bool Add(std::unique_ptr<AtomicFile>& file);
    // Makes every kept file durable and puts it in place. Returns the files that failed, each with
    // its Error(); their targets are left as they were and no temporary file stays behind.
    std::vector<std::unique_ptr<AtomicFile>> Commit();
    // Throws every kept file away.
    void Discard();

    bool IsEmpty() const { return files_.empty(); }

private:
    WriteStart start_;
    std::vector<std::unique_ptr<AtomicFile>> files_;
    std::map<std::filesystem::path, std::size_t> positions_; // of each target in files_
};

// Whether the folder takes a name in capitals for the same name in small letters, found with a
// temporary file; false for a folder where no file can be created. There a batch's files may map
// onto one another only once they are in place, so its users commit each file at once.
bool FolderIgnoresCase(const std::filesystem::path& folder);

} // namespace tessaly
