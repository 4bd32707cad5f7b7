// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/asciilayout.h"
#include "core/convert/asciireadahead.h"
#include "core/convert/conversion.h"
#include "core/convert/conversionoption.h"
#include "core/convert/skippedsymbol.h"
#include "core/datafile/atomicfile.h"
#include "core/datafile/durablebatch.h"
#include "core/datafile/textfile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One run of the ASCII conversion: rewrites security data files of the input folder into text files
// of the output folder laid out by a conversion option. Every output file is written under a
// temporary name and renamed into place when the run is complete, after one sync of all of them,
// so a failed run never leaves half a file over a good one; every output is written whole from its
// source, so a source extended backwards or corrected in the middle reaches the output. A symbol
// that cannot be converted is skipped and listed with the reason; nothing is read from or written
// to a file that failed to open. Lines of a data file that are no readable record are passed over
// and counted in a note.
class AsciiConverter {
public:
    AsciiConverter(std::filesystem::path inputFolder, std::filesystem::path outputFolder,
                   ConversionOption option);
    // Throws away an unfinished single output file.
    ~AsciiConverter();
    AsciiConverter(const AsciiConverter&) = delete;
    AsciiConverter& operator=(const AsciiConverter&) = delete;

    // Converts one security. `position` counts from 0 in list order; with the single output file on,
    // the file gets its header once, at the top, and is completed after the security marked
    // `isLast`. `upcoming`, the symbols of the list from this one on, lets the files of the next
    // few be laid out on other cores meanwhile.
    void ConvertSecurity(std::string_view symbol, std::size_t position, bool isLast,
                         std::span<const std::string> upcoming = {});
    // Completes the single output file if it is still open and puts every output in place.
    void Finish();
    // Puts in place the outputs of the securities converted so far, each whole, after a run stopped
    // before its end; the single output file, which would lack the rest, is thrown away.
    void FinishStopped();

    const ConversionReport& Report() const { return report_; }
    void SetOverwriteQuestion(OverwriteQuestion question) { mayOverwrite_ = std::move(question); }

    // The output file name of a symbol: the symbol, or the trimmed `FileName` ("ascii_file" when
    // empty) for the single file, followed by the extension with its leading dot.
    std::string OutputFileName(std::string_view symbol) const;

private:
    void Skip(std::string_view symbol, std::string reason);
    void SkipCannotCreate(std::string_view symbol, const AtomicFile& output);
    // What one security's output is written from: its data file laid out ahead, or opened to be read
    // now, and the data file's name for the messages.
    struct Source {
        TextFile& input;
        const LaidOutFile& laid;
        std::string fileName;
    };

    // `absent` tells that nothing, not even a link, stands at `target`.
    bool WouldOverwriteDataFile(const std::filesystem::path& target, const std::filesystem::path& dataFile,
                                bool absent) const;
    // Why a symbol without a data file was skipped: the folder cannot be read, or the file is missing.
    std::string NoDataFileReason() const;
    // The name under which an output waits for its rename: that of the file it will replace, spelt
    // alike however the path to it reads.
    std::filesystem::path WaitingName(const std::filesystem::path& target) const;
    // The same for a target whose type (as symlink_status tells it, `none` when it cannot) is known.
    std::filesystem::path WaitingName(const std::filesystem::path& target,
                                      std::filesystem::file_type type) const;
    static std::filesystem::file_type TypeOf(const std::filesystem::path& target);
    // Why the symbol's output may not be written, or empty when it may; sets checked_.
    std::string OutputRefusal(std::string_view symbol, const std::filesystem::path& dataFile);
    // The reason a target may not be written for `symbol`, or empty when it may.
    std::string RefusalOf(const std::filesystem::path& target, const std::filesystem::path& waitingName,
                          bool absent, std::string_view symbol);
    // Hands the read-ahead the symbols of `upcoming` the conversion comes to next.
    void ExpectAhead(std::span<const std::string> upcoming);
    // One security's output: checked, then added to the single file or written as a file of its own.
    void WriteSecurity(std::string_view symbol);
    // The symbol's data file, found, with its lines as laid out ahead; not done when they were not.
    LaidOutFile FindAndLayOut(std::string_view symbol);
    void AppendToSingle(const Source& source, const std::filesystem::path& target, std::string_view symbol);
    void WriteOwnFile(const Source& source, const std::filesystem::path& target, std::string_view symbol);
    void WriteHeaderLine(AtomicFile& output);
    // Writes the readable records, as laid out ahead or read now, and returns how many; unreadable
    // lines go into a note.
    std::size_t WriteRecords(const Source& source, AtomicFile& output, std::string_view symbol);
    // Moves the identities of the outputs put in place into written_.
    void TakeIdentities();
    void FinishSingle();
    void CommitOutputs();

    std::filesystem::path inputFolder_;
    std::filesystem::path outputFolder_;
    ConversionOption option_;
    bool outputIsInputFolder_ = false;
    ConversionReport report_;
    OverwriteQuestion mayOverwrite_;
    // The files this run wrote, by device and inode, with the symbol each holds: a later symbol that
    // the file system maps onto one of them (a folder that ignores case) is a collision.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> written_;
    // Outputs put in place whose identities are not in written_ yet, with their symbols.
    std::vector<std::pair<std::filesystem::path, std::string>> placed_;
    // The current security's target as OutputRefusal found it: the name its output waits under, and
    // whether nothing stood there.
    struct CheckedTarget {
        std::filesystem::path waitingName;
        bool missing = false;
    };
    CheckedTarget checked_;
    std::map<std::filesystem::path, bool> overwriteAnswers_;
    // The outputs waiting for their rename, and the symbol of each, by the file each replaces.
    // The disk writes them all at the one sync: a head start for each file would cost more.
    DurableBatch outputs_{DurableBatch::WriteStart::AtSync};
    std::map<std::filesystem::path, std::string> waiting_;
    // A folder that ignores case maps two symbols onto one file only once the first is in place.
    bool outputIgnoresCase_ = false;
    std::filesystem::path canonicalOutputFolder_;

    std::unique_ptr<AtomicFile> single_;
    std::vector<std::string> singleSymbols_; // the symbols written into the open single file

    AsciiLineLayout layout_;
    // The lines of a file read as it is written, not yet handed to its output.
    AsciiLines lines_;
    SpareLines spareLines_;
    // Lays out the next files while one is written; none while the outputs go into the data folder,
    // where a file read ahead could be one the run replaces.
    std::optional<AsciiReadAhead> readAhead_;
    // The symbols handed to it and not taken yet, as far as the list's order goes.
    std::size_t expectedAhead_ = 0;
};

// The ASCII conversion of the data files of one folder with one layout. A run holds the lock of the
// output folder, where it first removes the temporary files of killed runs; while another run holds
// it, the run writes nothing and skips every symbol with the reason.
class AsciiConversion final : public Conversion {
public:
    AsciiConversion(std::filesystem::path dataFolder, ConversionOption option)
        : dataFolder_(std::move(dataFolder))
        , option_(std::move(option)) {}
    ConversionReport Convert(const SymbolList& symbols, const std::filesystem::path& target,
                             ConversionObserver& observer) override;

private:
    std::filesystem::path dataFolder_;
    ConversionOption option_;
};

// A run nobody watches. Asks `mayOverwrite` (when set) before replacing a library's data file.
ConversionReport RunAsciiConversion(const SymbolList& symbols, const std::filesystem::path& inputFolder,
                                    const std::filesystem::path& outputFolder, const ConversionOption& option,
                                    const OverwriteQuestion& mayOverwrite = {});
// The same run, its notes left out. Returns the skipped symbols.
SkippedSymbols ConvertSymbols(const SymbolList& symbols, const std::filesystem::path& inputFolder,
                              const std::filesystem::path& outputFolder, const ConversionOption& option);

// The extension with a leading dot; empty stays empty.
std::string NormalizedExtension(std::string_view extension);

} // namespace tessaly
