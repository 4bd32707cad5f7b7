// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/asciireadahead.h"

#include "core/datafile/datafile.h"
#include "core/datafile/textfile.h"

#include <algorithm>
#include <thread>

namespace tessaly {

namespace {

// A file larger than this is read as it is written, so the few files held ahead stay small.
constexpr std::uint64_t kMostHeldBytes = std::uint64_t{8} << 20;
// The conversion's own thread mostly waits for the lines and writes them: a worker for every core.
// It does not lay out files itself while it waits, as the workers keep every core busy already.
constexpr unsigned kMostWorkers = 4;

unsigned WorkerCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
}

} // namespace

char PeriodicityColumn(TextFile& input, const ConversionOption& option) {
    if (!option.periodicity)
        return 'M';
    return PeriodicityLetter(GetPeriodicity(input).value_or(Periodicity::Monthly));
}

LaidOutFile LayOutFile(const AsciiLineLayout& layout, std::string_view symbol,
                       const std::filesystem::path& source, std::uint64_t mostBytes, SpareLines* spare) {
    LaidOutFile laid;
    TextFile input;
    if (!input.Open(source) || input.Size() > mostBytes)
        return laid;
    laid.periodicity = PeriodicityColumn(input, layout.Option());
    if (spare != nullptr)
        laid.lines = spare->Take();
    laid.count = layout.AppendFile(laid.lines, input, symbol, laid.periodicity);
    laid.done = true;
    return laid;
}

AsciiReadAhead::AsciiReadAhead(const AsciiLineLayout& layout, SpareLines& spare)
    : SymbolReadAhead<LaidOutFile>(
          [&layout, &spare](std::string_view symbol, const std::filesystem::path& source) {
              return LayOutFile(layout, symbol, source, kMostHeldBytes, &spare);
          },
          WorkerCount()) {}

} // namespace tessaly
