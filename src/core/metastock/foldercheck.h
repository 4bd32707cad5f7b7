// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/metastock/datafile.h"
#include "core/metastock/masterdirectory.h"

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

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

} // namespace metastock
} // namespace tessaly
