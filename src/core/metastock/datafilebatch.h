// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tessaly::metastock {

// Many data files replaced crash-safe at the cost of one sync of the file system. A file that
// replaces another is written whole, in one write, under the temporary name ".F3.DAT.new-PID" beside
// its target and closed unsynced; a new file, which no master file lists before the commit, is written
// so under its own name. Commit() syncs the file system once, renames every temporary file over its
// target and syncs the folder. Until its rename a target keeps its old content, so a crash leaves
// each one old or new, and the temporary files a killed run leaves are the ones a run removes on
// opening the folder. A batch destroyed without Commit() throws its files away, the new ones too.
class DataFileBatch {
public:
    DataFileBatch();
    ~DataFileBatch();
    DataFileBatch(const DataFileBatch&) = delete;
    DataFileBatch& operator=(const DataFileBatch&) = delete;

    // Writes `bytes` for `target`, whose mode it keeps; a new file (`missing`: nothing is there, as
    // the caller found) gets 0644. A later file for the same target replaces the earlier one.
    // Returns 0 or the errno.
    int Add(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, bool missing);
    // Makes every file durable and puts it in place; returns the failures, "F3.DAT: disk full", their
    // targets left as they were.
    std::vector<std::string> Commit();

private:
    struct File;
    // Removes what the batch wrote of a file that does not go in.
    static void Remove(const File& file);
    void Discard();

    struct File {
        std::filesystem::path target;
        // Empty while the content is the one written under the target's own name.
        std::filesystem::path temporary;
        // Written under its own name by this batch, where nothing was before.
        bool created = false;
    };
    // In the order they came.
    std::vector<File> files_;
    std::map<std::filesystem::path, std::size_t> positions_;
    std::string mark_; // ".new-PID"
};

} // namespace tessaly::metastock
