// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/regularfile.h"
#include "core/datafile/securityrowreader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly {

// The security data files of one folder, in the order the file system returns them, and the stamp
// of each (the one of the same place), taken before it was read; a file that could not be looked
// at has the zero stamp.
struct FolderScan {
    std::vector<std::string> names;
    std::vector<FileStamp> stamps;

    // The stamp of each name, to look up.
    std::unordered_map<std::string_view, FileStamp> StampsByName() const;
};

// Lists `folder` and looks at each of its data files, by its name within the folder rather than by
// its whole path; `stopped` is asked every few hundred files, and a scan it stops is incomplete.
FolderScan ScanFolder(const std::filesystem::path& folder, const std::function<bool()>& stopped);

// Lists `folder`, tells `listed` its data files, then reads their rows on the row reader's workers,
// each file stamped by the read's own fstat before anything of it is read. `rows` gets the rows in
// the order of the names, from one worker at a time, `last` true with the very last batch. `stopped`
// is asked every 50 ms while the rows are read; a scan it stops is incomplete and its last batch
// does not come.
FolderScan ScanAndReadFolder(const std::filesystem::path& folder, const std::function<bool()>& stopped,
                             const std::function<void(const std::vector<std::string>&)>& listed,
                             const SecurityRowReader::BatchHandler& rows);

} // namespace tessaly
