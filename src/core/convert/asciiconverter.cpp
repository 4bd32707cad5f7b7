// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/asciiconverter.h"

#include "core/base/clock.h"
#include "core/base/errorreason.h"
#include "core/datafile/datafile.h"
#include "core/datafile/folderlock.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/securityfiles.h"

#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace tessaly {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";
constexpr std::string_view kLineBreak = "\r\n";
// How many times the read-ahead's depth of files its workers are handed at most.
constexpr std::size_t kBatchesAhead = 3;

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// The identity of an existing file on its device; nullopt when it does not exist.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The file `target` names, spelt alike however the path to it reads. Links are followed even to a
// file that is not there yet, as an output waiting for its rename may be the one to create it.
std::filesystem::path FollowedName(std::filesystem::path target) {
    std::error_code error;
    for (int depth = 0; depth < 40 && std::filesystem::is_symlink(target, error); ++depth) {
        const std::filesystem::path link = std::filesystem::read_symlink(target, error);
        if (error)
            break;
        target = target.parent_path() / link;
    }
    std::filesystem::path name = std::filesystem::weakly_canonical(target, error);
    return error ? target : name;
}

// Holds the output folder for the run, so that no other run (a conversion, a download into the data
// folder) writes there meanwhile or takes this run's temporary files for those of a killed one; then
// removes the temporary files killed runs left there. Returns why the run may not write there, or
// empty when it may. In a folder that cannot be locked at all (one that does not open) nothing is
// removed, and the outputs say why they cannot be written.
std::string HoldOutputFolder(FolderLock& lock, const std::filesystem::path& folder) {
    const FolderLock::Result locked = lock.TryLock(folder);
    if (locked == FolderLock::Result::Held)
        return lock.Error();
    if (locked == FolderLock::Result::Locked)
        AtomicFile::RemoveLeftovers(folder);
    return {};
}

// The report of a run that wrote nothing: every symbol skipped for `reason`.
ConversionReport SkipAll(const SymbolList& symbols, const std::string& reason) {
    ConversionReport report;
    for (const std::string& symbol : symbols)
        report.skipped.push_back({symbol, reason});
    return report;
}

} // namespace

std::string NormalizedExtension(std::string_view extension) {
    if (extension.empty() || extension.front() == '.')
        return std::string(extension);
    return "." + std::string(extension);
}

AsciiConverter::AsciiConverter(std::filesystem::path inputFolder, std::filesystem::path outputFolder,
                               ConversionOption option)
    : inputFolder_(std::move(inputFolder))
    , outputFolder_(std::move(outputFolder))
    , option_(std::move(option))
    , outputIsInputFolder_(SameFile(inputFolder_, outputFolder_))
    , outputIgnoresCase_(!option_.singleFile && FolderIgnoresCase(outputFolder_))
    , canonicalOutputFolder_(FollowedName(outputFolder_))
    , layout_(option_, Clock::Instance().Today().year()) {}

AsciiConverter::~AsciiConverter() = default;

std::string AsciiConverter::OutputFileName(std::string_view symbol) const {
    std::string name;
    if (option_.singleFile) {
        name = Trim(option_.fileName);
        if (name.empty())
            name = "ascii_file";
    } else {
        name = symbol;
    }
    return name + NormalizedExtension(option_.extension);
}

void AsciiConverter::Skip(std::string_view symbol, std::string reason) {
    report_.skipped.push_back({std::string(symbol), std::move(reason)});
}

void AsciiConverter::SkipCannotCreate(std::string_view symbol, const AtomicFile& output) {
    Skip(symbol, "cannot create " + output.Target().string() + ": " + ErrorReason(output.ErrorNumber()));
}

std::string AsciiConverter::NoDataFileReason() const {
    std::error_code error;
    std::filesystem::directory_iterator listing(inputFolder_, error);
    if (error)
        return "cannot read the folder " + inputFolder_.string() + ": " + ErrorReason(error.value());
    return "no data file";
}

std::filesystem::file_type AsciiConverter::TypeOf(const std::filesystem::path& target) {
    std::error_code error;
    return std::filesystem::symlink_status(target, error).type();
}

std::filesystem::path AsciiConverter::WaitingName(const std::filesystem::path& target,
                                                  std::filesystem::file_type type) const {
    // Most outputs are plain names in the output folder, not there yet or no link: the folder's
    // spelling is found once for the run. A type that could not be told is `none`.
    using std::filesystem::file_type;
    if (target.parent_path() == outputFolder_ &&
        (type == file_type::not_found || (type != file_type::none && type != file_type::symlink)))
        return canonicalOutputFolder_ / target.filename();
    return FollowedName(target);
}

std::filesystem::path AsciiConverter::WaitingName(const std::filesystem::path& target) const {
    return WaitingName(target, TypeOf(target));
}

std::string AsciiConverter::RefusalOf(const std::filesystem::path& target,
                                      const std::filesystem::path& waitingName, bool absent,
                                      std::string_view symbol) {
    // Nothing stands at a target that is not there, not even a dangling link.
    const auto identity = absent ? std::nullopt : FileIdentity(target);
    if (!option_.singleFile) {
        const auto waiting = waiting_.find(waitingName);
        if (waiting != waiting_.end() && waiting->second != symbol)
            return "collision: " + target.string() + " was already written for " + waiting->second;
    }
    if (!identity)
        return {};
    if (!option_.singleFile) {
        TakeIdentities();
        const auto earlier = written_.find(*identity);
        if (earlier != written_.end() && earlier->second != symbol)
            return "collision: " + target.string() + " was already written for " + earlier->second;
    }
    if (!IsLibraryDataFile(target))
        return {};
    // One answer per file: the single output file is asked about once, not once per security.
    auto answer = overwriteAnswers_.find(target);
    if (answer == overwriteAnswers_.end())
        answer = overwriteAnswers_.emplace(target, mayOverwrite_ && mayOverwrite_(target)).first;
    return answer->second ? std::string{} : "would overwrite the library data file " + target.string();
}

void AsciiConverter::TakeIdentities() {
    for (const auto& [target, symbol] : placed_) {
        if (const auto identity = FileIdentity(target))
            written_[*identity] = symbol;
    }
    placed_.clear();
}

// An output in the data folder that carries a data file's name would destroy a history the run
// reads; so would one that the file system takes for the data file itself (another spelling of
// the folder, a folder that ignores case, a link).
bool AsciiConverter::WouldOverwriteDataFile(const std::filesystem::path& target,
                                            const std::filesystem::path& dataFile, bool absent) const {
    // A target that is not there is no file yet, the data file least of all.
    if (!absent && SameFile(target, dataFile))
        return true;
    if (!outputIsInputFolder_)
        return false;
    const std::string name = target.filename().string();
    if (IsSecurityFileName(name))
        return true;
    const std::string asDataFile = name.substr(0, name.rfind('.')) + ".csv";
    return !absent && SameFile(target, inputFolder_ / asDataFile);
}

void AsciiConverter::ConvertSecurity(std::string_view symbol, std::size_t position, bool isLast,
                                     std::span<const std::string> upcoming) {
    // A new run: the outputs of an earlier one are complete.
    if (position == 0)
        Finish();
    if (!outputIsInputFolder_ && !upcoming.empty())
        ExpectAhead(upcoming);
    WriteSecurity(symbol);
    if (expectedAhead_ > 0)
        --expectedAhead_;
    if (isLast)
        Finish();
}

void AsciiConverter::ExpectAhead(std::span<const std::string> upcoming) {
    if (!readAhead_) {
        readAhead_.emplace(layout_, spareLines_);
        expectedAhead_ = 0;
    }
    // The workers are handed the next files a batch at a time, once those handed before run low: a
    // worker waiting for files wakes once a batch rather than once a file.
    const std::size_t depth = readAhead_->Depth();
    if (expectedAhead_ > depth)
        return;
    const std::size_t count = std::min(upcoming.size(), depth * kBatchesAhead);
    readAhead_->Expect(upcoming.first(count), inputFolder_);
    expectedAhead_ = count;
}

void AsciiConverter::WriteSecurity(std::string_view symbol) {
    if (symbol.empty())
        return Skip(symbol, "empty symbol");
    if (!IsSafeSymbol(symbol))
        return Skip(symbol, "not a valid symbol");
    // A file laid out ahead was found and read whole already; only one that was not is opened here.
    LaidOutFile laid = FindAndLayOut(symbol);
    if (!laid.source)
        return Skip(symbol, NoDataFileReason());
    const std::filesystem::path& dataFile = *laid.source;
    TextFile input;
    std::string refusal;
    if (!laid.done && !input.Open(dataFile))
        refusal = "cannot read " + dataFile.string() + ": " + ErrorReason(errno);
    else
        refusal = OutputRefusal(symbol, dataFile);
    if (!refusal.empty()) {
        spareLines_.Give(std::move(laid.lines));
        return Skip(symbol, std::move(refusal));
    }
    const std::filesystem::path target = outputFolder_ / OutputFileName(symbol);
    const Source source{input, laid, dataFile.filename().string()};
    if (option_.singleFile)
        AppendToSingle(source, target, symbol);
    else
        WriteOwnFile(source, target, symbol);
    spareLines_.Give(std::move(laid.lines));
}

std::string AsciiConverter::OutputRefusal(std::string_view symbol, const std::filesystem::path& dataFile) {
    const std::string fileName = OutputFileName(symbol);
    if (!IsSafeSymbol(fileName))
        return "not a valid file name " + fileName;
    const std::filesystem::path target = outputFolder_ / fileName;
    // The target is looked at once: most are not there yet, which settles every question about them.
    const std::filesystem::file_type type = TypeOf(target);
    const bool absent = type == std::filesystem::file_type::not_found;
    if (WouldOverwriteDataFile(target, dataFile, absent))
        return "output would overwrite its data file";
    if (single_)
        return {};
    checked_ = {option_.singleFile ? target : WaitingName(target, type), absent};
    return RefusalOf(target, checked_.waitingName, absent, symbol);
}

LaidOutFile AsciiConverter::FindAndLayOut(std::string_view symbol) {
    if (readAhead_)
        return readAhead_->Take(symbol, inputFolder_);
    LaidOutFile laid;
    laid.source = FindSecurityFile(inputFolder_, symbol);
    return laid;
}

void AsciiConverter::AppendToSingle(const Source& source, const std::filesystem::path& target,
                                    std::string_view symbol) {
    if (!single_) {
        single_ = std::make_unique<AtomicFile>(target);
        if (!single_->IsOpen()) {
            SkipCannotCreate(symbol, *single_);
            single_.reset();
            return;
        }
        WriteHeaderLine(*single_);
    }
    if (WriteRecords(source, *single_, symbol) == 0)
        return Skip(symbol, "no records in " + source.fileName);
    singleSymbols_.emplace_back(symbol);
}

void AsciiConverter::WriteOwnFile(const Source& source, const std::filesystem::path& target,
                                  std::string_view symbol) {
    auto output = std::make_unique<AtomicFile>(target, checked_.missing ? AtomicFile::TargetState::Missing
                                                                        : AtomicFile::TargetState::Unknown);
    if (!output->IsOpen())
        return SkipCannotCreate(symbol, *output);
    WriteHeaderLine(*output);
    // An empty source adds nothing: an older output of the symbol stays as it is.
    if (WriteRecords(source, *output, symbol) == 0)
        return Skip(symbol, "no records in " + source.fileName);
    if (!outputs_.Add(output))
        return SkipCannotCreate(symbol, *output);
    waiting_[checked_.waitingName] = symbol;
    if (outputIgnoresCase_)
        CommitOutputs();
}

void AsciiConverter::WriteHeaderLine(AtomicFile& output) {
    if (option_.headers) {
        output.Write(option_.headersLine);
        output.Write(kLineBreak);
    }
}

std::size_t AsciiConverter::WriteRecords(const Source& source, AtomicFile& output, std::string_view symbol) {
    const LaidOutFile& laid = source.laid;
    TextFile& input = source.input;
    LaidOutCount count = laid.count;
    if (laid.done) {
        output.Write(laid.lines.View());
    } else {
        const auto writeBlock = [&output](AsciiLines& lines) {
            output.Write(lines.View());
            lines.Clear();
        };
        lines_.Clear();
        count = layout_.AppendFile(lines_, input, symbol, PeriodicityColumn(input, option_), writeBlock);
        writeBlock(lines_);
    }
    if (count.unreadable > 0)
        report_.notes.push_back(UnreadableLinesMessage(count.unreadable, source.fileName));
    return count.records;
}

void AsciiConverter::FinishSingle() {
    if (!single_)
        return;
    // No security added records: an older single file stays as it is.
    if (singleSymbols_.empty()) {
        single_.reset();
        return;
    }
    if (!single_->Commit()) {
        for (const std::string& symbol : singleSymbols_)
            SkipCannotCreate(symbol, *single_);
    }
    single_.reset();
    singleSymbols_.clear();
}

void AsciiConverter::CommitOutputs() {
    for (const auto& failed : outputs_.Commit()) {
        const auto waiting = waiting_.find(WaitingName(failed->Target()));
        if (waiting == waiting_.end())
            continue;
        SkipCannotCreate(waiting->second, *failed);
        waiting_.erase(waiting);
    }
    // Their identities are taken when a later target is found standing, the only time they are asked.
    for (auto& [target, symbol] : waiting_)
        placed_.emplace_back(target, std::move(symbol));
    waiting_.clear();
}

void AsciiConverter::Finish() {
    // Nothing is read for this run once its outputs are in place.
    readAhead_.reset();
    FinishSingle();
    CommitOutputs();
}

void AsciiConverter::FinishStopped() {
    single_.reset();
    singleSymbols_.clear();
    Finish();
}

ConversionReport AsciiConversion::Convert(const SymbolList& symbols, const std::filesystem::path& target,
                                          ConversionObserver& observer) {
    FolderLock lock;
    if (std::string refusal = HoldOutputFolder(lock, target); !refusal.empty())
        return SkipAll(symbols, refusal);
    AsciiConverter converter(dataFolder_, target, option_);
    converter.SetOverwriteQuestion([&observer](const std::filesystem::path& dataFile) {
        return observer.MayOverwriteDataFile(dataFile);
    });
    const auto total = static_cast<std::int64_t>(symbols.size());
    std::size_t done = 0;
    for (; done < symbols.size() && !observer.Cancelled(); ++done) {
        converter.ConvertSecurity(symbols[done], done, done + 1 == symbols.size(),
                                  std::span(symbols).subspan(done));
        observer.Report(static_cast<std::int64_t>(done + 1), total);
    }
    const bool stopped = done < symbols.size();
    if (stopped)
        converter.FinishStopped();
    else
        converter.Finish();
    ConversionReport report = converter.Report();
    report.cancelled = stopped;
    // In the single file the securities count only once it is complete.
    const std::size_t written = stopped && option_.singleFile ? 0 : done;
    report.converted = written > report.skipped.size() ? written - report.skipped.size() : 0;
    return report;
}

ConversionReport RunAsciiConversion(const SymbolList& symbols, const std::filesystem::path& inputFolder,
                                    const std::filesystem::path& outputFolder, const ConversionOption& option,
                                    const OverwriteQuestion& mayOverwrite) {
    UnwatchedConversion observer(mayOverwrite);
    return AsciiConversion(inputFolder, option).Convert(symbols, outputFolder, observer);
}

SkippedSymbols ConvertSymbols(const SymbolList& symbols, const std::filesystem::path& inputFolder,
                              const std::filesystem::path& outputFolder, const ConversionOption& option) {
    return RunAsciiConversion(symbols, inputFolder, outputFolder, option).skipped;
}

} // namespace tessaly
