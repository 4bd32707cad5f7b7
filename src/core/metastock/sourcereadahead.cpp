// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/sourcereadahead.h"

#include "core/datafile/recordreader.h"
#include "core/datafile/textfile.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/plainrecord.h"

#include <algorithm>
#include <thread>

namespace tessaly {

namespace {

// One worker beside the conversion's own thread on two cores, which reads files itself while it
// would wait; a few more on a larger machine, where writing the MetaStock files in order soon
// becomes the bound anyway.
constexpr unsigned kMostWorkers = 3;

unsigned WorkerCount() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return std::min(cores - 1, kMostWorkers);
}

} // namespace

SourceRecords ReadSourceRecords(const std::filesystem::path& source, std::chrono::year currentYear) {
    SourceRecords read;
    TextFile file;
    if (!file.Open(source))
        return read;
    read.opened = true;
    // Room for the records of lines of the usual length, so the records are not copied as they grow;
    // a file of other bytes gets no more than the room of a long history.
    constexpr std::uint64_t kUsualLineLength = 40;
    constexpr std::uint64_t kMostReserved = 100000;
    read.records.reserve(static_cast<std::size_t>(std::min(file.Size() / kUsualLineLength, kMostReserved)));
    RecordReader reader(file);
    std::string_view line;
    RecordLine fields;
    while (reader.NextLine(line)) {
        if (const auto plain = ConvertPlainLine(line, currentYear)) {
            read.records.push_back(*plain);
        } else if (reader.Judge(line, fields)) {
            if (const auto record = ConvertRecord(fields, currentYear))
                read.records.push_back(*record);
            else
                ++read.unreadable;
        }
    }
    read.unreadable += static_cast<int>(reader.UnreadableLines());
    return read;
}

SourceReadAhead::SourceReadAhead(std::chrono::year currentYear)
    : SymbolReadAhead<SourceRecords>(
          [currentYear](std::string_view, const std::filesystem::path& source) {
              return ReadSourceRecords(source, currentYear);
          },
          WorkerCount(), true) {}

} // namespace tessaly
