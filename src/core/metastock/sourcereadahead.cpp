// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/sourcereadahead.h"

#include "core/datafile/recordreader.h"
#include "core/datafile/regularfile.h"
#include "core/datafile/textlines.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/plainrecord.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    std::string text;
    if (!ReadRegularFile(source, text))
        return read;
    read.opened = true;
    // Room for the records of lines of the usual length, so the records are not copied as they grow;
    // a file of other bytes gets no more than the room of a long history.
    constexpr std::size_t kUsualLineLength = 40;
    constexpr std::size_t kMostReserved = 100000;
    read.records.reserve(std::min(text.size() / kUsualLineLength, kMostReserved));
    RecordLine fields;
    // The first line is the header.
    std::string_view rest(text);
    TakeLine(rest);
    while (const auto line = TakeLine(rest)) {
        if (const auto plain = ConvertPlainLine(*line, currentYear)) {
            read.records.push_back(*plain);
        } else if (ReadsAsRecord(*line, fields)) {
            if (const auto record = ConvertRecord(fields, currentYear))
                read.records.push_back(*record);
            else
                ++read.unreadable;
        } else if (!IsBlankLine(*line)) {
            ++read.unreadable;
        }
    }
    return read;
}

SourceReadAhead::SourceReadAhead(std::chrono::year currentYear)
    : SymbolReadAhead<SourceRecords>(
          [currentYear](std::string_view, const std::filesystem::path& source) {
              return ReadSourceRecords(source, currentYear);
          },
          WorkerCount(), true) {}

} // namespace tessaly
