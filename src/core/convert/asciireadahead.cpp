// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/asciireadahead.h"

#include "core/convert/sourcetext.h"
#include "core/datafile/datafile.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/textfile.h"

#include <algorithm>
#include <string>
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

// The lines of `text`, read whole from a data file, into `laid`.
void LayOutText(const AsciiLineLayout& layout, std::string_view symbol, std::string_view text,
                SpareLines* spare, LaidOutFile& laid) {
    laid.periodicity = PeriodicityColumn(text, layout.Option());
    if (spare != nullptr)
        laid.lines = spare->Take();
    laid.count = layout.AppendText(laid.lines, text, symbol, laid.periodicity);
    laid.done = true;
}

} // namespace

char PeriodicityColumn(TextFile& input, const ConversionOption& option) {
    if (!option.periodicity)
        return 'M';
    return PeriodicityLetter(GetPeriodicity(input).value_or(Periodicity::Monthly));
}

char PeriodicityColumn(std::string_view text, const ConversionOption& option) {
    if (!option.periodicity)
        return 'M';
    TextFile::Tail tail;
    TextFile::SplitTail(text, 0, kTailForPeriodicity, tail);
    return PeriodicityLetter(PeriodicityOfTail(tail).value_or(Periodicity::Monthly));
}

LaidOutFile LayOutFile(const AsciiLineLayout& layout, std::string_view symbol,
                       const std::filesystem::path& source, std::uint64_t mostBytes, SpareLines* spare) {
    LaidOutFile laid;
    laid.source = source;
    SourceText text;
    if (text.Read(source, mostBytes) == SourceText::Status::Read)
        LayOutText(layout, symbol, text.Text(), spare, laid);
    return laid;
}

LaidOutFile LayOutDataFile(const AsciiLineLayout& layout, std::string_view symbol,
                           const std::filesystem::path& dataFolder, std::uint64_t mostBytes,
                           SpareLines* spare) {
    LaidOutFile laid;
    if (!IsSafeSymbol(symbol))
        return laid;
    // Each thread reads its files into one buffer, so a file costs no allocation of its size.
    thread_local SourceText text;
    // Most data files are named as their symbol is spelt: the open finds them without a look-up of
    // its own; only one that does not open is looked for as FindSecurityFile looks.
    laid.source = dataFolder / (std::string(symbol) + ".csv");
    SourceText::Status status = text.Read(*laid.source, mostBytes);
    if (status == SourceText::Status::Unopened) {
        laid.source = FindSecurityFile(dataFolder, symbol);
        if (!laid.source)
            return laid;
        status = text.Read(*laid.source, mostBytes);
    }
    if (status == SourceText::Status::Read)
        LayOutText(layout, symbol, text.Text(), spare, laid);
    text.Release();
    return laid;
}

AsciiReadAhead::AsciiReadAhead(const AsciiLineLayout& layout, SpareLines& spare)
    : SymbolReadAhead<LaidOutFile>(
          [&layout, &spare](std::string_view symbol, const std::filesystem::path& dataFolder) {
              return LayOutDataFile(layout, symbol, dataFolder, kMostHeldBytes, &spare);
          },
          WorkerCount(), false, Finder::Reader) {}

} // namespace tessaly
