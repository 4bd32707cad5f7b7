// SPDX-License-Identifier: GPL-3.0-or-later
// The run over a list of symbols. The engine's other jobs live in files of their own: downloadplan
// (what to ask for), quotefetch (asking the sources), historymerge (the data file), recentquote
// (the recent quote), downloadprogress (the dialog's times).
#include "core/engine/downloader.h"

#include "core/base/clock.h"
#include "core/base/folders.h"
#include "core/datafile/atomicfile.h"
#include "core/datafile/folderlock.h"
#include "core/datafile/healthjournal.h"
#include "core/engine/changedfilescheck.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/runreport.h"
#include "core/engine/securitieslist.h"
#include "core/engine/unreachableserver.h"

#include <algorithm>
#include <variant>

namespace tessaly {

namespace {

// How often a run that waits for the folder's lock tries again.
constexpr std::chrono::milliseconds kLockRetry{500};

// Stands in for the dialog when a run has none.
class SilentObserver final : public DownloadObserver {};

// The length of the list as one text, its symbols separated by single blanks, which the dialog's bar
// counts in.
std::int64_t ListCharacters(const SymbolList& symbols) {
    std::int64_t characters = static_cast<std::int64_t>(symbols.size()) - 1;
    for (const std::string& symbol : symbols)
        characters += static_cast<std::int64_t>(symbol.size());
    return std::max<std::int64_t>(characters, 0);
}

} // namespace

Downloader::Downloader(QuoteSource& source, Folders& folders)
    : source_(source)
    , folders_(folders) {}

void Downloader::RefreshRow(std::string_view symbol) {
    if (list_ == nullptr)
        return;
    const std::filesystem::path folder = folders_.CurrentFolder();
    list_->RemoveSecurityRows(symbol);
    list_->AddSecurityRow(SecurityFilePath(folder, symbol).filename().string(), folder);
}

// Takes the folder's lock (waiting for it when asked to), clears what killed runs left there and
// creates the report files. False when the run cannot start; nothing is touched then.
bool Downloader::StartRun(FolderLock& lock, RunReport& report) {
    const std::filesystem::path folder = folders_.CurrentFolder();
    auto locked = lock.TryLock(folder);
    while (locked == FolderLock::Result::Held && waitForLock_ && !Stopping()) {
        Pause(kLockRetry);
        locked = lock.TryLock(folder);
    }
    if (locked != FolderLock::Result::Locked) {
        Fatal(lock.Error());
        return false;
    }
    AtomicFile::RemoveLeftovers(folder);
    droppedDays_.Load(folders_.ProgramFolder() / std::string(kHealthJournalFileName));
    std::error_code ignored;
    std::filesystem::create_directories(folders_.ProgramFolder(), ignored);
    if (report.Create(folders_.ProgramFolder())) {
        report.NameFolder(folder);
        return true;
    }
    reportFailed_ = true;
    Fatal("The download report could not be created, so nothing was downloaded: " + report.Error());
    return false;
}

RunResult Downloader::RunDownload(const SymbolList& given, std::chrono::year_month_day start,
                                  std::chrono::year_month_day end, Periodicity periodicity) {
    RunResult result;
    if (running_) {
        result.end = RunEnd::NotStarted;
        return result;
    }
    running_ = true;
    reportFailed_ = false;
    diskFull_ = false;
    fatalError_.clear();
    SilentObserver silent;
    DownloadObserver* const owner = dialog_;
    if (dialog_ == nullptr)
        dialog_ = &silent;

    // A run always has a line for every symbol, so an empty list is one empty symbol.
    const SymbolList symbols = given.empty() ? SymbolList{std::string()} : given;
    const auto characters = static_cast<int>(ListCharacters(symbols));
    dialog_->SetProgressRange(0, characters);
    runStartSeconds_ = Clock::Instance().NowSeconds();
    FolderLock lock;
    RunReport report;
    if (StartRun(lock, report)) {
        dialog_->ShowWaitCursor();
        DownloadEach(symbols, start, end, periodicity, result);
        WriteReport(symbols, report, result);
        dialog_->SetProgressPosition(characters);
        dialog_->RestoreCursor();
        PublishReport(report, result);
    } else {
        result.end = RunEnd::NotStarted;
        result.error = fatalError_;
    }
    dialog_ = owner;
    running_ = false;
    return result;
}

// The report files get the run's lines once it has ended, however it ended.
void Downloader::PublishReport(RunReport& report, RunResult& result) {
    if (report.Publish())
        return;
    Fatal("The download report could not be written: " + report.Error());
    if (result.end == RunEnd::Finished)
        result.end = RunEnd::Failed;
    result.error = fatalError_;
}

void Downloader::StartSymbol(std::string_view symbol) {
    outcome_ = SymbolOutcome{};
    outcome_.symbol = symbol;
    timeSpent_ = std::chrono::milliseconds{0};
    changedDays_.clear();
    lastChangedWas_.reset();
}

SymbolOutcome Downloader::FinishSymbol(int count) const {
    SymbolOutcome outcome = outcome_;
    outcome.records = std::max(count, 0);
    if (count != 0)
        outcome.error.reset();
    if (count > 0)
        outcome.kind = OutcomeKind::Updated;
    else if (count < 0)
        outcome.kind = OutcomeKind::InvalidSymbol;
    else if (!outcome.error)
        outcome.kind = OutcomeKind::NoNewData;
    else if (const auto* source = std::get_if<SourceError>(&*outcome.error);
             source != nullptr && source->kind == SourceErrorKind::Cancelled)
        outcome.kind = OutcomeKind::Cancelled;
    else
        outcome.kind = OutcomeKind::Failed;
    return outcome;
}

SymbolOutcome Downloader::DownloadOne(std::string_view symbol, std::chrono::year_month_day start,
                                      std::chrono::year_month_day end, Periodicity periodicity) {
    StartSymbol(symbol);
    // A symbol that cannot be one value of a list is refused by name before anyone is asked.
    if (const SymbolFault fault = FaultOf(symbol); fault != SymbolFault::None) {
        outcome_.kind = OutcomeKind::InvalidSymbol;
        outcome_.error = fault;
        return outcome_;
    }
    if (Stopping())
        outcome_.error = SourceError{.kind = SourceErrorKind::Cancelled};
    else if (auto unusual = UnusualSecurityFile(folders_.CurrentFolder(), symbol))
        outcome_.error = UnusualFile{std::move(*unusual)};
    const int count = outcome_.error ? 0 : DecideAndDownload(symbol, start, end, periodicity);
    return FinishSymbol(count);
}

void Downloader::WriteReport(const SymbolList& symbols, RunReport& report, RunResult& result) {
    // A stopped run ends at once; its files are checked by the next run or check.
    if (changedCheck_ != nullptr && !Stopping() && !diskFull_)
        changedCheck_->NoteFindings(folders_.CurrentFolder(), result.symbols);
    for (const SymbolOutcome& outcome : result.symbols)
        report.Write(outcome);
    // A run stopped at a server none can reach names it once instead of a line per symbol.
    for (std::size_t i = result.symbols.size(); i < symbols.size() && !result.unreachable; ++i)
        report.WriteUnreached(symbols[i]);
}

void Downloader::DownloadEach(const SymbolList& symbols, std::chrono::year_month_day start,
                              std::chrono::year_month_day end, Periodicity periodicity, RunResult& result) {
    const auto total = static_cast<int>(symbols.size());
    // The dialog's bar counts the characters of the list, blanks included, as it always has.
    std::int64_t position = 0;
    const std::int64_t characters = ListCharacters(symbols);
    for (int i = 0; i < total; ++i) {
        const std::string_view symbol = symbols[i];
        const bool last = i + 1 == total;
        // The last symbol keeps the text of the one before, as it always has.
        if (!last)
            dialog_->SetCurrentSymbol(symbol);
        dialog_->StartSymbol(i + 1, total, symbol);
        result.symbols.push_back(DownloadOne(symbol, start, end, periodicity));
        const SymbolOutcome& done = result.symbols.back();
        if (done.kind == OutcomeKind::Failed || done.kind == OutcomeKind::InvalidSymbol)
            dialog_->SymbolFailed(done);
        else if (!done.dropped.empty() || done.setAside > 0)
            dialog_->SymbolNoted(done);
        if (diskFull_) {
            result.end = RunEnd::Failed;
        } else if (Stopping() && done.kind == OutcomeKind::Cancelled) {
            // A stop between two symbols still gives the next one its report line, as Cancel
            // always has; the run ends with the symbol the stop caught.
            result.end = RunEnd::Stopped;
        } else if (!last) {
            StopAtUnreachableServer(result, total - i - 1);
        }
        if (result.end != RunEnd::Finished || last) {
            result.error = fatalError_;
            return;
        }
        position += static_cast<std::int64_t>(symbol.size()) + 1;
        dialog_->SetProgressPosition(static_cast<int>(position));
        ShowTimes(runStartSeconds_, position, characters);
        dialog_->PauseBetweenSecurities();
        dialog_->ShowWaitCursor();
    }
}

void Downloader::StopAtUnreachableServer(RunResult& result, int rest) {
    if (result.symbols.size() != kUnreachableStreak)
        return;
    result.unreachable = FirstSymbolsUnreachable(result.symbols);
    if (!result.unreachable)
        return;
    result.end = RunEnd::Failed;
    result.notTried = rest;
    Fatal(UnreachableText(*result.unreachable, rest));
}

} // namespace tessaly
