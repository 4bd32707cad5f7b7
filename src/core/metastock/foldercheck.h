// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/metastock/datafile.h"
#include "core/metastock/masterdirectory.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct stat;

namespace tessaly {

// Something wrong in a MetaStock folder, as CheckFolder finds it. A problem that `blocksWrites` means
// the folder's counts or numbers cannot be trusted: a conversion leaves such a folder alone.
struct MetaStockProblem {
    std::string text;
    bool blocksWrites = false;

    bool operator==(const MetaStockProblem&) const = default;
};

namespace metastock {

// What is wrong in the folder of the open master files: counts that disagree with the records the
// files hold, file numbers listed twice, MASTER and EMASTER listing different securities, data files
// missing, damaged, linked elsewhere or no regular file, master dates that are not the data file's,
// data files no master file lists, and a missing XMASTER.
std::vector<MetaStockProblem> CheckFolder(const MasterDirectory& masters);

// The ends of a sound data file as the check read them, which a later look at the same file, while
// nothing has written it, need not read again: when it was modified, its whole slots, its first
// record and a fingerprint of its last records (as many as TailFingerprint was given).
struct DataFileEnds {
    timespec modified{};
    std::size_t slots = 0;
    DataRecord first;
    std::size_t tailCount = 0;
    std::uint64_t tailFingerprint = 0;
};
// The last records of a data file the check keeps a fingerprint of.
inline constexpr std::size_t kFingerprintedRecords = 64;
// The fingerprint of records: equal records give equal fingerprints (0 and -0 alike).
std::uint64_t TailFingerprint(std::span<const DataRecord> records);

// The same check, which also gives the ends of every listed data file that reads, by file number.
std::vector<MetaStockProblem> CheckFolder(const MasterDirectory& masters,
                                          std::unordered_map<std::uint32_t, DataFileEnds>& ends);

// What a look at a file without opening it tells: its size, its times of modification and of
// change (both in nanoseconds) and which file it is. Any write, truncation, replacement or change
// of times gives another stamp, since the change time cannot be set back.
struct FileState {
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    bool operator==(const FileState&) const = default;
};
FileState StateOf(const struct stat& info);

// What the check reads of a data file: the header's count, the size, the first and last record's
// dates (long form; 0 without records) and, when both reads succeeded, the file's ends.
struct DataFileShape {
    std::size_t counted = 0;
    std::size_t bytes = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::optional<DataFileEnds> ends;
};

// A data file's shape with the state the file had when it was read.
struct KnownShape {
    FileState state;
    DataFileShape shape;
};
using KnownShapes = std::unordered_map<std::uint32_t, KnownShape>;

// The same check again, which takes the shape of a data file from `known` (by file number) when the
// file's state is still the one given there, rather than reading the file, and gives in `seen` the
// shape and state of every listed data file that reads.
std::vector<MetaStockProblem> CheckFolder(const MasterDirectory& masters,
                                          std::unordered_map<std::uint32_t, DataFileEnds>& ends,
                                          const KnownShapes& known, KnownShapes& seen);

} // namespace metastock
} // namespace tessaly
