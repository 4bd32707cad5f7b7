// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/symbollist.h"
#include "core/calendar/symbolmarkets.h"
#include "core/datafile/periodicity.h"
#include "core/engine/droppeddays.h"
#include "core/engine/runresult.h"
#include "core/engine/storedmerge.h"
#include "core/engine/writemode.h"
#include "core/sources/quotesource.h"
#include "core/sources/sourcesettings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class ChangedFilesCheck;
class DownloadObserver;
class FolderLock;
class Folders;
class RunReport;
class SecuritiesList;
class TextFile;

// The download engine: asks a quote source for the history of securities, checks the bars, merges
// them into their data files in the current folder, adds the recent quote, and runs over a list of
// symbols writing the download report. One symbol that fails never ends a run; a quote server
// that none of the first symbols could reach does.
class Downloader {
public:
    // The caption under which the front ends show a run's error (RunResult::error).
    static constexpr std::string_view kErrorCaption = "Tessaly Error Message";
    // Attempts of one source for one request before the symbol goes to the fallback or is skipped.
    static constexpr int kMaxAttempts = 4;
    static constexpr std::chrono::milliseconds kFirstRetryPause{1000};
    // The longest wait a Retry-After header can ask for.
    static constexpr std::chrono::seconds kLongestRetryAfter{120};

    Downloader(QuoteSource& source, Folders& folders);

    // Optional partners; without them the engine does without a fallback source, a list to refresh
    // or a dialog to show.
    void SetFallback(QuoteSource* fallback) { fallback_ = fallback; }
    void SetSecuritiesList(SecuritiesList* list) { list_ = list; }
    void SetDialog(DownloadObserver* dialog) { dialog_ = dialog; }
    // The check of the files a run changed, whose findings the report names.
    void SetChangedFilesCheck(ChangedFilesCheck* check) { changedCheck_ = check; }
    // The markets the symbol database gives its symbols, asked before a symbol's form when the
    // engine plans by its market's calendar.
    void SetSymbolMarkets(const SymbolMarkets* markets) { markets_ = markets; }
    // How the engine waits before a new attempt; the default sleeps, waking early when stopped.
    void SetRetryPause(std::function<void(std::chrono::milliseconds)> pause) { pause_ = std::move(pause); }
    // A flag set from outside (a signal handler) that stops the run as the abort flag does.
    void SetStopFlag(const std::atomic<bool>* flag) { stopFlag_ = flag; }
    // Whether a run waits for another run on the same folder to end instead of stopping at once.
    void SetWaitForLock(bool wait) { waitForLock_ = wait; }
    // The time the requests of one security may take together, over all their attempts and both
    // sources (the settings' Sources/RequestTimeLimitSeconds); the pauses between attempts are not
    // counted. An attempt is given up when the budget runs out, and none is made after that.
    void SetTimeBudget(std::chrono::milliseconds budget) { timeBudget_ = budget; }

    // Fetches the history of one security from start to end and writes it into its data file with
    // mode, adding the recent quote to a daily file brought up to date.
    SymbolOutcome DownloadHistory(std::string_view symbol, std::chrono::year_month_day start,
                                  std::chrono::year_month_day end, Periodicity periodicity, WriteMode mode);
    // Brings the last record of a daily file up to the recent quote.
    SymbolOutcome FetchRecentQuote(std::string_view symbol);
    // Brings the data file of one security up to `end` as a run does (an update from its last
    // record or from a recent hole, then the recent quote), in its own periodicity, without taking
    // the folder's lock or writing a report: for a caller that holds the lock.
    SymbolOutcome UpdateSecurity(std::string_view symbol, std::chrono::year_month_day end);

    // Runs over the symbols in the current folder while holding its lock, shows progress in the
    // dialog and, once the run has ended, writes the report files whole into the program folder.
    // An empty list is one empty symbol; a symbol with a blank or a control character is refused
    // by name (an invalid symbol), as is one whose data file is no regular file (a failure).
    RunResult RunDownload(const SymbolList& symbols, std::chrono::year_month_day start,
                          std::chrono::year_month_day end, Periodicity periodicity);
    // The dialog's time texts: the elapsed time as HH:MM:SS with the hours part of a day, and the
    // remaining time estimated from the part of the list done so far, with hours unlimited.
    static std::string ElapsedText(std::int64_t elapsedSeconds);
    static std::string RemainingText(std::int64_t elapsedSeconds, std::int64_t position, std::int64_t total);

    // Engine flags.
    bool Abort() const { return abort_; }
    void SetAbort() { abort_ = true; }
    // The abort flag or the stop flag is set.
    bool Stopping() const;
    bool Adjustment() const { return adjustment_; }
    bool Currency() const { return currency_; }
    bool Running() const { return running_; }
    // The text of the error that stopped the last run (a full disk, a report that cannot be
    // written, a folder another run holds); empty when there was none.
    const std::string& FatalError() const { return fatalError_; }
    // Set when the last run could not create its report file and so downloaded nothing.
    bool ReportFailed() const { return reportFailed_; }

private:
    // Starts the outcome of a symbol, which the steps below add to.
    void StartSymbol(std::string_view symbol);
    // The outcome of the symbol from the records its steps gained or changed (-1 for a symbol the
    // source does not know) and what they noted.
    SymbolOutcome FinishSymbol(int count) const;
    // The steps of a download. Each returns the records the file gained or changed, -1 for a symbol
    // the source does not know, 0 when nothing changed (outcome_ says why when something failed).
    int History(std::string_view symbol, std::chrono::year_month_day start, std::chrono::year_month_day end,
                Periodicity periodicity, WriteMode mode);
    // The recent quote's change to the count: 1 for a record gained or changed, 0 for none, and -1
    // when it gave a record the history just counted back the text it had before the run.
    int RecentQuote(std::string_view symbol);
    // Checks the bars of an answer to the range asked (its first day the start of its first period),
    // merges the good ones into the data file of
    // symbol and notes in outcome_ what was dropped, kept and set aside. The records the file gained
    // or changed; nullopt when the file could not be written (outcome_ says why).
    std::optional<int> StoreBars(std::string_view symbol, std::vector<Bar>& bars, DateRange asked,
                                 WriteMode mode);
    // Notes in outcome_ that records from `day` on were written.
    void NoteWritten(std::chrono::year_month_day day);
    // Adds the days the merge changed to those of the symbol; how many of them are new.
    int NoteChangedDays(MergedFile& merged);
    // Notes dropped bars in outcome_; returns those not noted before for the symbol.
    std::vector<DroppedBar> NoteDropped(std::vector<DroppedBar> dropped);
    // Writes the dropped bars and the set-aside lines of `file` to the health journal. False, with
    // outcome_'s error set, when lines to set aside could not be written there.
    bool Journal(const std::filesystem::path& file, const std::vector<DroppedBar>& dropped,
                 const std::vector<SetAsideLine>& setAside);
    // A download of a whole range that got no bar still leaves the file with its header.
    bool CreateEmptyFile(const std::filesystem::path& path, WriteMode mode);
    std::optional<Market> MarketOf(std::string_view symbol) const;
    // The earliest day among the file's last sessions that it lacks: a session of its market's
    // calendar (daily files), or a day an earlier run dropped (see DroppedDays).
    std::optional<std::chrono::year_month_day>
    HoleOf(std::string_view symbol, std::chrono::year_month_day last, Periodicity periodicity) const;
    // What a run does for one security: a full download, an update from the file's last date, the
    // recent quote alone, or nothing.
    int DecideAndDownload(std::string_view symbol, std::chrono::year_month_day start,
                          std::chrono::year_month_day end, Periodicity periodicity);
    // An update of the file of symbol from `from`, and a rewrite from the file's first date when the
    // update brought adjusted prices.
    int Update(std::string_view symbol, std::chrono::year_month_day from,
               std::optional<std::chrono::year_month_day> first, std::chrono::year_month_day end,
               Periodicity periodicity);
    // Asks the source, then the fallback, retrying passing troubles; records in outcome_ which
    // source answered or why none did. `call` gives nullopt when its source answered.
    using SourceCall = std::function<std::optional<SourceError>(QuoteSource&)>;
    std::optional<SourceError> Ask(const SourceCall& call);
    std::optional<SourceError> AskOne(QuoteSource& source, const SourceCall& call);
    // One attempt, within what the security has left of its time budget, which it then uses up by
    // the time it took.
    std::optional<SourceError> AskWithinBudget(QuoteSource& source, const SourceCall& call);
    std::chrono::milliseconds TimeLeft() const;
    std::chrono::milliseconds RetryPause(const SourceError& error, int attempt);
    // Tells the dialog of the error that stops the run; the run's result carries the first one.
    void Fatal(const std::string& text);
    void Pause(std::chrono::milliseconds pause);
    // Notes a failed write of file: a full disk stops the run, any other failure is the symbol's.
    void WriteFailed(const TextFile& file);
    void WriteFailed(const std::filesystem::path& path, int number);
    // The date of the last record in the data file of symbol, from the text just written when there
    // is one, else from the file.
    std::optional<std::chrono::year_month_day> LastStoredDate(std::string_view symbol) const;
    std::optional<Bar> AskRecentQuote(std::string_view symbol);
    // The recent quote of an up-to-date daily file, and its row refreshed when it changed the file.
    int RecentQuoteOnly(std::string_view symbol);
    int WriteRecentQuoteRecord(std::string_view symbol, const Bar& quote);
    void RefreshRow(std::string_view symbol);
    bool StartRun(FolderLock& lock, RunReport& report);
    void PublishReport(RunReport& report, RunResult& result);
    // The run's loop: one outcome for every symbol, until the list ends or the run is stopped.
    void DownloadEach(const SymbolList& symbols, std::chrono::year_month_day start,
                      std::chrono::year_month_day end, Periodicity periodicity, RunResult& result);
    // The report lines of the outcomes, their findings checked first, and of the symbols not reached.
    void WriteReport(const SymbolList& symbols, RunReport& report, RunResult& result);
    // Ends the run when its first symbols all failed to reach the same server (see
    // kUnreachableStreak); `rest` symbols are then left untried.
    void StopAtUnreachableServer(RunResult& result, int rest);
    SymbolOutcome DownloadOne(std::string_view symbol, std::chrono::year_month_day start,
                              std::chrono::year_month_day end, Periodicity periodicity);
    void ShowTimes(std::int64_t startSeconds, std::int64_t position, std::int64_t total);

    QuoteSource& source_;
    QuoteSource* fallback_ = nullptr;
    Folders& folders_;
    SecuritiesList* list_ = nullptr;
    DownloadObserver* dialog_ = nullptr;
    ChangedFilesCheck* changedCheck_ = nullptr;
    const SymbolMarkets* markets_ = nullptr;
    std::function<void(std::chrono::milliseconds)> pause_;
    const std::atomic<bool>* stopFlag_ = nullptr;
    std::minstd_rand jitter_{std::random_device{}()};

    // The outcome of the symbol being asked for.
    SymbolOutcome outcome_;
    std::chrono::milliseconds timeBudget_{std::chrono::seconds{kDefaultRequestTimeLimitSeconds}};
    // The time the requests of the symbol being asked for have taken so far.
    std::chrono::milliseconds timeSpent_{0};
    // The days whose records the symbol being asked for gained or changed so far, oldest first, and
    // the record the newest of them had before the run (nullopt for a day the file gained).
    std::vector<std::chrono::year_month_day> changedDays_;
    std::optional<std::string> lastChangedWas_;
    // The days earlier runs dropped, read from the health journal when a run starts.
    DroppedDays droppedDays_;
    // A data file's text as read and as merged, kept with their room from one security to the next.
    std::string storedText_;
    std::string mergedText_;
    // Whether mergedText_ is what the data file of the symbol now holds, having just been written.
    bool mergedWritten_ = false;
    std::int64_t runStartSeconds_ = 0;
    std::atomic<bool> abort_{false};
    bool adjustment_ = false;
    bool currency_ = false;
    bool running_ = false;
    bool reportFailed_ = false;
    bool waitForLock_ = false;
    bool diskFull_ = false;
    std::string fatalError_;
};

} // namespace tessaly
