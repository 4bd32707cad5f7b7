// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/asciilayout.h"
#include "core/datafile/symbolreadahead.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The lines of one data file, laid out before the conversion writes them.
struct LaidOutFile {
    // False when the file was not laid out here (it cannot be opened, or it is too large to hold
    // whole): the conversion reads it as it writes.
    bool done = false;
    char periodicity = 'M';
    AsciiLines lines;
    LaidOutCount count;
    // The data file, when it was looked for here; nullopt when the symbol has none.
    std::optional<std::filesystem::path> source;
};

// The periodicity column's letter for the data file `input`: that of its records, M when the
// option has no periodicity column or the periodicity cannot be told.
char PeriodicityColumn(TextFile& input, const ConversionOption& option);
// The same for the whole text of a data file.
char PeriodicityColumn(std::string_view text, const ConversionOption& option);

// The lines of `source`, the data file of `symbol`, for a file of at most `mostBytes`; into a spare
// buffer when `spare` has one.
LaidOutFile LayOutFile(const AsciiLineLayout& layout, std::string_view symbol,
                       const std::filesystem::path& source, std::uint64_t mostBytes,
                       SpareLines* spare = nullptr);

// The lines of the data file of `symbol` in `dataFolder`, found as FindSecurityFile finds it (in
// `source`) and read whole, for a file of at most `mostBytes`; into a spare buffer when `spare` has
// one. Not done, with `source` set, when the file found cannot be read whole here.
LaidOutFile LayOutDataFile(const AsciiLineLayout& layout, std::string_view symbol,
                           const std::filesystem::path& dataFolder, std::uint64_t mostBytes,
                           SpareLines* spare = nullptr);

// Lays out the data files of the symbols an ASCII conversion comes to next on worker threads; the
// conversion takes them in its own order and only writes. `layout` and `spare` outlive it.
class AsciiReadAhead : public SymbolReadAhead<LaidOutFile> {
public:
    AsciiReadAhead(const AsciiLineLayout& layout, SpareLines& spare);
};

} // namespace tessaly
