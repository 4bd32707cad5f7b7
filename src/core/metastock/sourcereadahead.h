// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/symbolreadahead.h"
#include "core/metastock/datafile.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace tessaly {

// The records of one security data file as a MetaStock conversion reads them.
struct SourceRecords {
    bool opened = false;
    std::vector<DataRecord> records;
    // Lines without a valid date and numbers, left out of `records`.
    int unreadable = 0;
};

// The records of the data file `source`; lines without a valid date and numbers are counted, not
// read. `currentYear` decides the century of the two-digit years.
SourceRecords ReadSourceRecords(const std::filesystem::path& source, std::chrono::year currentYear);

// The data files of the symbols a MetaStock conversion comes to next, read on worker threads.
class SourceReadAhead : public SymbolReadAhead<SourceRecords> {
public:
    explicit SourceReadAhead(std::chrono::year currentYear);
};

} // namespace tessaly
