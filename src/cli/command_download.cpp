// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/databasemarkets.h"
#include "cli/serverchoices.h"
#include "cli/stopsignals.h"
#include "core/base/folders.h"
#include "core/base/tsvfield.h"
#include "core/datafile/calendar.h"
#include "core/datafile/healthjournal.h"
#include "core/datafile/periodicity.h"
#include "core/datafile/securityrow.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/libraryupdate.h"
#include "core/engine/reportdetails.h"
#include "core/engine/runreport.h"
#include "core/health/findingsafterrun.h"
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace tessaly::cli {

namespace {

// Where a run stands, shown as one line on a terminal's standard error ("37/500 MSFT"); every
// symbol that failed is named there with its reason, and every bar a run dropped with its date.
class ProgressLine final : public DownloadObserver {
public:
    ProgressLine(bool overwrite, std::filesystem::path journal)
        : overwrite_(overwrite)
        , shown_(isatty(STDERR_FILENO) == 1)
        , journal_(std::move(journal)) {}

    bool OverwriteAllRecords() const override { return overwrite_; }
    void StartSymbol(int number, int total, std::string_view symbol) override {
        counted_ = std::to_string(number) + "/" + std::to_string(total) + " " + EscapeTsvField(symbol);
        Draw();
    }
    void SymbolFailed(const SymbolOutcome& outcome) override {
        Clear();
        std::cerr << "tessaly-cli: " << EscapeTsvField(outcome.symbol) << ": "
                  << EscapeTsvField(StatusText(outcome)) << "\n";
    }
    // Each bar the run could not store, by its date and what is wrong with it.
    void SymbolNoted(const SymbolOutcome& outcome) override {
        Clear();
        const std::string symbol = EscapeTsvField(outcome.symbol);
        for (const DroppedBar& dropped : outcome.dropped)
            std::cerr << "tessaly-cli: " << symbol << ": bad bar dropped: " << DroppedDateText(dropped)
                      << ": " << EscapeTsvField(FaultText(dropped)) << "\n";
        if (outcome.setAside > 0)
            std::cerr << "tessaly-cli: " << symbol << ": " << outcome.setAside
                      << (outcome.setAside == 1 ? " damaged line" : " damaged lines")
                      << " of its file moved to " << EscapeTsvField(journal_.string()) << "\n";
    }
    void SetElapsedTime(std::string_view text) override { elapsed_ = text; }
    void SetRemainingTime(std::string_view text) override {
        remaining_ = text;
        Draw();
    }
    void RestoreCursor() override { Clear(); }
    void RunFailed(std::string_view error) override {
        Clear();
        std::cerr << "tessaly-cli: " << error << "\n";
    }

    // Takes the line away so that a message starts at the left margin.
    void Clear() {
        if (shown_ && drawn_)
            std::cerr << "\r\033[K" << std::flush;
        drawn_ = false;
    }

private:
    void Draw() {
        if (!shown_)
            return;
        std::cerr << "\r\033[K" << counted_ << "  elapsed " << elapsed_ << "  remaining " << remaining_
                  << std::flush;
        drawn_ = true;
    }

    bool overwrite_;
    bool shown_;
    std::filesystem::path journal_;
    bool drawn_ = false;
    std::string counted_;
    std::string elapsed_ = "00:00:00";
    std::string remaining_ = "00:00:00";
};

// The calendar date of a YYYY-MM-DD text.
std::optional<std::chrono::year_month_day> DateArgument(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok())
        return std::nullopt;
    return date;
}

// The symbols of the folder's data files whose periodicity, as the securities list shows it, is
// `periodicity`, and of those with no records yet; a file of another periodicity is left alone,
// since asking for the run's periodicity would replace its history. An entry named like a data file
// that is no regular file (a FIFO, a device) is named and skipped, never opened.
SymbolList FolderSymbols(const std::filesystem::path& folder, Periodicity periodicity) {
    const SecurityFileNames names = ScanSecurityFileNames(folder);
    for (const std::string& name : names.unusual)
        std::cerr << "tessaly-cli: " << EscapeTsvField(NotRegularText(name)) << "\n";
    SymbolList symbols;
    for (const std::string& name : names.files) {
        const auto row = ReadSecurityRow(folder / name);
        if (row && (row->periodicity == periodicity || row->firstDate.text.empty()))
            symbols.push_back(row->symbol);
    }
    return symbols;
}

// The symbols given on the command line, each one value as it was given; an empty one is left out.
SymbolList OperandSymbols(const std::vector<std::string>& operands) {
    SymbolList symbols;
    for (const std::string& operand : operands) {
        if (!operand.empty())
            symbols.push_back(operand);
    }
    return symbols;
}

// What the command asks the engine for in each folder.
struct DownloadRun {
    // Empty for every data file of the run's periodicity (--all).
    SymbolList symbols;
    std::chrono::year_month_day start{};
    std::chrono::year_month_day end{};
    Periodicity periodicity = Periodicity::Daily;
    bool overwrite = false;
    // Wait for another run on the folder to end instead of stopping at once.
    bool wait = false;
};

// The exit status of a finished run: 0 when every symbol is fine, 2 when none is because of errors,
// 1 in between or when a symbol is not found.
int ExitStatus(const RunResult& result) {
    if (result.end == RunEnd::Stopped)
        return kExitInterrupted;
    bool failed = result.end != RunEnd::Finished;
    bool notFound = false;
    int fine = 0;
    for (const SymbolOutcome& symbol : result.symbols) {
        failed = failed || symbol.kind == OutcomeKind::Failed;
        notFound = notFound || symbol.kind == OutcomeKind::InvalidSymbol;
        fine += symbol.kind == OutcomeKind::Failed || symbol.kind == OutcomeKind::InvalidSymbol ? 0 : 1;
    }
    if (failed && fine == 0)
        return kExitStopped;
    return failed || notFound ? kExitFailure : kExitOk;
}

// Prints the rows of a run's report, the last security first, as `report` prints them.
void PrintOutcomes(const std::vector<SymbolOutcome>& outcomes) {
    std::vector<ReportDetail> details;
    details.reserve(outcomes.size());
    for (const SymbolOutcome& outcome : outcomes)
        details.push_back(DetailOf(outcome));
    PrintReportRows(details);
}

// The quote sources of a run, made once for all its folders.
class RunSources {
public:
    RunSources(const DownloadServers& servers, ProgressLine& progress) {
        hooks_.log = [&progress](std::string_view note) {
            progress.Clear();
            std::cerr << "tessaly-cli: " << EscapeTsvField(note) << "\n";
        };
        hooks_.cancelled = [] { return StopSignals::Flag().load(); };
        sources_ = MakeQuoteSources(servers.endpoints, servers.sources, curl_, hooks_);
    }

    // Runs the engine over the symbols of one folder.
    RunResult Run(const std::filesystem::path& folder, const DownloadServers& servers, const DownloadRun& run,
                  const SymbolList& symbols, Periodicity periodicity, ProgressLine& progress) {
        FixedFolders folders(folder, UserDataFolder());
        Downloader engine(*sources_.source, folders);
        engine.SetFallback(sources_.fallback.get());
        engine.SetDialog(&progress);
        engine.SetStopFlag(&StopSignals::Flag());
        engine.SetWaitForLock(run.wait);
        engine.SetTimeBudget(servers.sources.requestTimeLimit);
        engine.SetSymbolMarkets(&markets_);
        engine.SetChangedFilesCheck(&findingsAfterRun_);
        return engine.RunDownload(symbols, run.start, run.end, periodicity);
    }

private:
    SourceHooks hooks_;
    CurlTransport curl_;
    QuoteSources sources_;
    const SymbolMarkets markets_ = DatabaseMarkets();
    FindingsAfterRun findingsAfterRun_{&markets_};
};

std::filesystem::path JournalPath() {
    return UserDataFolder() / std::string(kHealthJournalFileName);
}

// Runs the engine over the symbols in folder, then prints the report; the command's exit code.
int DownloadAndReport(const std::filesystem::path& folder, const DownloadServers& servers,
                      const DownloadRun& run, const SymbolList& symbols) {
    ProgressLine progress(run.overwrite, JournalPath());
    const StopSignals signals;
    RunSources sources(servers, progress);
    const RunResult result = sources.Run(folder, servers, run, symbols, run.periodicity, progress);
    progress.Clear();
    if (result.end == RunEnd::NotStarted)
        return StopSignals::Flag() ? kExitInterrupted : kExitStopped;
    // The run's own outcomes: another run may have written the report files since.
    PrintOutcomes(result.symbols);
    return ExitStatus(result);
}

// The data files of the folders and of every folder below them, each batch of one folder and one
// periodicity; with more than one folder, each file is named with its folder's name before its place.
std::vector<UpdateBatch> LibraryBatches(const std::vector<std::string>& folders) {
    std::vector<UpdateBatch> batches;
    const auto stopped = [] { return StopSignals::Flag().load(); };
    for (const std::string& folder : folders) {
        std::error_code error;
        std::filesystem::path root = std::filesystem::absolute(folder, error).lexically_normal();
        if (!root.has_filename())
            root = root.parent_path();
        const std::string prefix = folders.size() > 1 ? root.filename().string() + "/" : std::string();
        for (UpdateBatch& batch : PlanLibraryUpdate(root, stopped)) {
            batch.place = prefix + batch.place;
            batches.push_back(std::move(batch));
        }
    }
    return batches;
}

// Brings every data file of the folders and of the folders below them up to date, each with the
// periodicity its records tell, in one run with one report, as the window's Update Library does.
int DownloadLibrary(const std::vector<std::string>& folders, const DownloadServers& servers,
                    const DownloadRun& run) {
    for (const std::string& folder : folders) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            std::cerr << "tessaly-cli: " << folder << " is not a folder\n";
            return kExitFailure;
        }
    }
    ProgressLine progress(run.overwrite, JournalPath());
    const StopSignals signals;
    const std::vector<UpdateBatch> batches = LibraryBatches(folders);
    if (StopSignals::Flag())
        return kExitInterrupted;
    if (batches.empty()) {
        std::cerr << "tessaly-cli: no data files in " << folders.back() << "\n";
        return kExitOk;
    }
    RunSources sources(servers, progress);
    const RunResult result = UpdateLibrary(
        batches,
        [&](const UpdateBatch& batch) {
            return sources.Run(batch.folder, servers, run, batch.symbols, batch.periodicity, progress);
        },
        UserDataFolder());
    progress.Clear();
    if (!result.error.empty() && result.end == RunEnd::Finished)
        std::cerr << "tessaly-cli: " << result.error << "\n";
    PrintOutcomes(result.symbols);
    return ExitStatus(result);
}

// Brings one folder up to date; the exit status of its run.
int DownloadFolder(const std::string& folder, const DownloadServers& servers, const DownloadRun& run,
                   std::string_view period) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "tessaly-cli: " << folder << " is not a folder\n";
        return kExitFailure;
    }
    const SymbolList symbols = run.symbols.empty() ? FolderSymbols(folder, run.periodicity) : run.symbols;
    if (symbols.empty()) {
        std::cerr << "tessaly-cli: no " << period << " data files in " << folder << "\n";
        return kExitOk;
    }
    return DownloadAndReport(std::filesystem::absolute(folder, error), servers, run, symbols);
}

// Each folder in turn, one folder's failure never keeping the next from its run; the worst status
// of them all, and an interrupted run ends them.
int DownloadFolders(const std::vector<std::string>& folders, const DownloadServers& servers,
                    const DownloadRun& run, std::string_view period) {
    int worst = kExitOk;
    for (const std::string& folder : folders) {
        worst = std::max(worst, DownloadFolder(folder, servers, run, period));
        if (worst == kExitInterrupted)
            break;
    }
    return worst;
}

} // namespace

// Brings the data files of the symbols in a folder up to date, as the download dialog does, and
// prints the report.
int RunDownload(Arguments& arguments) {
    std::vector<std::string> folders = arguments.TakeValues("--folder");
    if (folders.empty())
        folders.emplace_back(".");
    const auto from = arguments.TakeValue("--from");
    const auto to = arguments.TakeValue("--to");
    const auto periodGiven = arguments.TakeValue("--period");
    const std::string period = periodGiven.value_or("daily");
    const bool overwrite = arguments.TakeFlag("--overwrite");
    const bool wait = arguments.TakeFlag("--wait");
    const bool all = arguments.TakeFlag("--all");
    const bool recursive = arguments.TakeFlag("--recursive");
    std::string choiceError;
    const ServerChoices choices = TakeServerChoices(arguments, choiceError);
    const auto symbols = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (!choiceError.empty())
        return UsageError(choiceError);
    if (all && !symbols.empty())
        return UsageError("download --all takes no SYMBOL");
    if (symbols.empty() && !all)
        return UsageError("download takes at least one SYMBOL");
    if (recursive && !all)
        return UsageError("download --recursive goes with --all");
    if (recursive && periodGiven)
        return UsageError("download --all --recursive takes each file's own periodicity; leave out --period");
    const auto periodicity = ParsePeriodicityArgument(period);
    if (!periodicity)
        return UsageError("--period is daily, weekly or monthly");
    const auto today = Today();
    const auto start = from ? DateArgument(*from) : std::optional(YearsEarlier(today, 2));
    const auto end = to ? DateArgument(*to) : std::optional(today);
    if (!start || !end)
        return UsageError("dates are written YYYY-MM-DD");
    if (from && to && *start > *end)
        return UsageError("--from is after --to");
    // Each symbol is one value from here on, as the window's dialog hands them over.
    const DownloadRun run{
        all ? SymbolList{} : OperandSymbols(symbols), *start, *end, *periodicity, overwrite, wait};
    if (!all && run.symbols.empty()) {
        std::cerr << "tessaly-cli: no " << period << " data files in " << folders.back() << "\n";
        return kExitOk;
    }
    if (recursive)
        return DownloadLibrary(folders, UserServers(choices), run);
    return DownloadFolders(folders, UserServers(choices), run, period);
}

} // namespace tessaly::cli
