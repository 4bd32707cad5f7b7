// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/libraryupdatecommand.h"

#include "core/base/folders.h"
#include "core/base/memoryprofile.h"
#include "core/datafile/calendar.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/downloadreport.h"
#include "core/engine/libraryupdate.h"
#include "core/engine/reportdetails.h"
#include "core/engine/unreachableserver.h"
#include "core/health/findingsafterrun.h"
#include "core/net/curlsession.h"
#include "core/sources/endpoints.h"
#include "core/sources/sourcefactory.h"
#include "core/sources/sourcesettings.h"
#include "core/symbols/symboldatabase.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/mainwindow/lastreport.h"
#include "gui/tasks/backgroundtask.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace tessaly {

namespace {

// The progress of the update over all its batches: a step for every data file.
class UpdateProgress final : public DownloadObserver {
public:
    // `done` counts the files of the batches before this one and `total` counts those of all
    // batches, so one progress bar spans the whole update.
    UpdateProgress(TaskContext& context, int done, int total)
        : context_(context)
        , done_(done)
        , total_(total) {}

    void StartSymbol(int number, int, std::string_view) override {
        // With `number` counted from 1, the first file of a batch after 10 earlier files reports
        // step 10 of `total`.
        context_.Report(done_ + number - 1, total_);
    }

private:
    TaskContext& context_;
    int done_;
    int total_;
};

// What the update reads of the settings, taken on the window's thread.
struct UpdateServers {
    Endpoints endpoints;
    SourceSettings sources;
};

// When the settings file cannot be read, an empty in-memory profile supplies the defaults, and
// nothing is written to the real one.
UpdateServers LoadServers(Profile& profile, bool settingsReadable) {
    MemoryProfile defaults;
    Profile& used = settingsReadable ? profile : defaults;
    // The endpoints are loaded first because the source settings are derived from them.
    UpdateServers servers{LoadEndpoints(used), {}};
    servers.sources = LoadSourceSettings(used, servers.endpoints);
    return servers;
}

// The update itself, on the task's thread.
RunResult UpdateBatches(const std::vector<UpdateBatch>& batches, const UpdateServers& servers,
                        TaskContext& context) {
    const int total = SymbolCount(batches);
    const std::filesystem::path programFolder = UserDataFolder();
    SourceHooks hooks;
    // The quote sources ask this hook between requests, so Cancel in the progress window also ends
    // a request under way.
    hooks.cancelled = [&context] { return context.Cancelled(); };
    CurlTransport curl;
    const auto source =
        MakeQuoteSource(servers.sources.source, servers.endpoints, servers.sources, curl, hooks);
    std::unique_ptr<QuoteSource> fallback;
    // A fallback source is made only when the settings name one; otherwise a null pointer is
    // passed to each engine.
    if (servers.sources.fallback)
        fallback =
            MakeQuoteSource(*servers.sources.fallback, servers.endpoints, servers.sources, curl, hooks);
    const auto today = Today();
    // Each file is asked for the two years up to today.
    const auto start = YearsEarlier(today, 2);
    int done = 0;
    // The symbol database is loaded once and shared by every batch's engine and by the check of
    // changed files.
    const SymbolMarkets markets =
        SymbolMarkets::FromExchanges(SymbolDatabase::LoadInstalled().SymbolExchanges());
    FindingsAfterRun findingsAfterRun(&markets);
    return UpdateLibrary(
        batches,
        [&](const UpdateBatch& batch) {
            // Each batch gets its own engine over its own folder. The source, fallback, markets
            // and findings check are shared across batches.
            FixedFolders folders(batch.folder, programFolder);
            UpdateProgress progress(context, done, total);
            Downloader engine(*source, folders);
            engine.SetFallback(fallback.get());
            engine.SetTimeBudget(servers.sources.requestTimeLimit);
            engine.SetStopFlag(&context.CancelFlag());
            engine.SetDialog(&progress);
            engine.SetChangedFilesCheck(&findingsAfterRun);
            engine.SetSymbolMarkets(&markets);
            RunResult run = engine.RunDownload(batch.symbols, start, today, batch.periodicity);
            // `done` is captured by reference and advanced after each batch, whatever its outcome,
            // so the next batch's progress starts where this one ended.
            done += static_cast<int>(batch.symbols.size());
            return run;
        },
        programFolder);
}

// The first security that did not come up to date, in words, or the quote server none could reach;
// empty when all did.
std::string FirstTrouble(const RunResult& result) {
    // When no server could be reached for the whole run, that error is the trouble, whatever the
    // symbols show.
    if (result.unreachable)
        return result.error;
    for (const SymbolOutcome& outcome : result.symbols) {
        if (const UnreachableServer* server = UnreachableOf(outcome))
            return UnreachableText(*server, 0);
        // Only failed or invalid symbols count as trouble; other outcomes are passed over.
        if (outcome.kind == OutcomeKind::Failed || outcome.kind == OutcomeKind::InvalidSymbol)
            return outcome.symbol + ": " + DetailOf(outcome).status;
    }
    // No security was in trouble, so the run's own error is returned, which may be empty.
    return result.error;
}

// What the update read of the library: its batches, or nothing when it was cancelled meanwhile (a
// stopped run) or found no data file (a run not started, with no error).
RunResult PlanAndUpdate(const UpdateRequest& request, const UpdateServers& servers, TaskContext& context) {
    const std::vector<UpdateBatch> batches = request.plan([&context] { return context.Cancelled(); });
    // Cancel is checked after planning, so a plan cut short by it is never run.
    if (context.Cancelled())
        return RunResult{.end = RunEnd::Stopped};
    if (batches.empty())
        return RunResult{.end = RunEnd::NotStarted};
    return UpdateBatches(batches, servers, context);
}

// The report of the run, or what kept it from updating anything; with no report asked for, only a
// security that could not be updated is named.
void ShowOutcome(QWidget* parent, Profile* profile, MessageBoxes& messages, const UpdateRequest& request,
                 const RunResult& result) {
    // A run stopped before any file was touched ends silently, as the user asked for it.
    if (result.end == RunEnd::Stopped && result.symbols.empty())
        return;
    // No data file was found and nothing went wrong, so the request's own message is shown instead
    // of a report.
    if (result.end == RunEnd::NotStarted && result.error.empty()) {
        messages.Show(request.nothingText.toStdString(), "", MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    // Without a report only the first trouble is told, and nothing at all when every file came up
    // to date.
    if (!request.showReport) {
        if (const std::string trouble = FirstTrouble(result); !trouble.empty())
            messages.Show(trouble, Downloader::kErrorCaption, MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // A failed run's error is shown before the report, which opens after it and waits until it is
    // closed.
    if (result.end == RunEnd::Failed && !result.error.empty())
        messages.Show(result.error, Downloader::kErrorCaption, MessageButtons::Ok, MessageIcon::Error);
    ExecLastReport(parent, profile, UserDataFolder() / std::string(kReportFileName), request.newSecurity);
}

} // namespace

void RunUpdate(QWidget* parent, UpdateRequest request, Profile& profile, bool settingsReadable,
               MessageBoxes& messages, std::function<void(const RunResult&)> finished) {
    // The settings are read here on the window's thread, and the task's lambda receives its own
    // copy of them.
    const UpdateServers servers = LoadServers(profile, settingsReadable);
    Profile* const kept = settingsReadable ? &profile : nullptr;
    // The progress window deletes itself when closed, and the task is its child, so the task goes
    // with it.
    auto* progress = new ProgressWindow(parent, request.title, kept);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    auto* task = new BackgroundTask(progress);
    task->SetWorkName(QObject::tr("An update of the library"));
    progress->Follow(*task);
    // Both lambdas hold the request through this shared pointer, so it lives until the later of
    // them finishes.
    auto shared = std::make_shared<const UpdateRequest>(std::move(request));
    task->Start<RunResult>(
        [shared, servers](TaskContext& context) { return PlanAndUpdate(*shared, servers, context); },
        [parent, progress, kept, &messages, shared, finished = std::move(finished)](const RunResult& result) {
            // deleteLater is used because this runs inside the task's completion, whose parent is
            // the progress window.
            progress->deleteLater();
            ShowOutcome(parent, kept, messages, *shared, result);
            if (finished)
                finished(result);
        });
}

} // namespace tessaly
