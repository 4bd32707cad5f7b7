// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "core/base/folders.h"
#include "core/base/memoryprofile.h"
#include "core/base/messageboxes.h"
#include "core/datafile/calendar.h"
#include "core/datafile/periodicity.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/downloadreport.h"
#include "core/engine/securitieslist.h"
#include "core/net/curlsession.h"
#include "core/sources/chartapisource.h"
#include "core/sources/endpoints.h"
#include "settings/qsettingsprofile.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace tessaly::cli {

namespace {

// Where a run stands, shown as one line on a terminal's standard error.
class ProgressLine final : public DownloadObserver {
public:
    explicit ProgressLine(bool overwrite)
        : overwrite_(overwrite)
        , shown_(isatty(STDERR_FILENO) == 1) {}

    bool OverwriteAllRecords() const override { return overwrite_; }
    void SetCurrentSymbol(std::string_view symbol) override {
        symbol_ = symbol;
        Draw();
    }
    void SetElapsedTime(std::string_view text) override { elapsed_ = text; }
    void SetRemainingTime(std::string_view text) override {
        remaining_ = text;
        Draw();
    }
    void SetProgressRange(int, int upper) override { total_ = upper; }
    void SetProgressPosition(int position) override { position_ = position; }
    void PauseBetweenSecurities() override {}
    void RestoreCursor() override { Clear(); }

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
        std::cerr << "\r\033[K" << symbol_ << "  " << position_ << "/" << total_ << "  elapsed " << elapsed_
                  << "  remaining " << remaining_ << std::flush;
        drawn_ = true;
    }

    bool overwrite_;
    bool shown_;
    bool drawn_ = false;
    std::string symbol_;
    std::string elapsed_ = "00:00:00";
    std::string remaining_ = "00:00:00";
    int total_ = 0;
    int position_ = 0;
};

// Messages go to standard error; a question gets the answer that changes nothing.
class ErrorStreamMessages final : public MessageBoxes {
public:
    explicit ErrorStreamMessages(ProgressLine& progress)
        : progress_(progress) {}

    MessageAnswer Show(std::string_view text, std::string_view, MessageButtons buttons,
                       MessageIcon) override {
        progress_.Clear();
        std::cerr << "tessaly-cli: " << text << "\n";
        switch (buttons) {
        case MessageButtons::Ok:
            return MessageAnswer::Ok;
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            break;
        }
        return MessageAnswer::Cancel;
    }

private:
    ProgressLine& progress_;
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

// The endpoints of the user's settings, written there with their defaults on first use; a settings
// file that cannot be read is left alone.
Endpoints UserEndpoints() {
    QSettingsProfile settings;
    if (settings.IsReadable()) {
        Endpoints endpoints = LoadEndpoints(settings);
        settings.Sync();
        return endpoints;
    }
    std::cerr << "tessaly-cli: cannot read " << settings.FilePath().toStdString()
              << "; using the default servers\n";
    MemoryProfile defaults;
    return LoadEndpoints(defaults);
}

std::string JoinSymbols(const std::vector<std::string>& symbols) {
    std::string list;
    for (const std::string& symbol : symbols)
        list += (list.empty() ? "" : " ") + symbol;
    return list;
}

// What the command asks the engine for.
struct DownloadRun {
    std::string symbols;
    std::chrono::year_month_day start{};
    std::chrono::year_month_day end{};
    Periodicity periodicity = Periodicity::Daily;
    bool overwrite = false;
};

// Runs the engine over the symbols in folder, then prints the report; the command's exit code.
int DownloadAndReport(const std::filesystem::path& folder, const Endpoints& endpoints,
                      const DownloadRun& run) {
    FixedFolders folders(folder, UserDataFolder());
    ProgressLine progress(run.overwrite);
    ErrorStreamMessages messages(progress);
    CurlTransport curl;
    ChartApiTransport transport(curl, std::chrono::milliseconds(endpoints.minRequestIntervalMs));
    Downloader engine(transport, folders, messages, endpoints);
    engine.SetDialog(&progress);
    engine.RunDownload(run.symbols, run.start, run.end, run.periodicity);
    progress.Clear();
    if (engine.ReportFailed())
        return kExitFailure;
    PrintReportRows(folders.ProgramFolder() / std::string(kReportFileName));
    return engine.FatalError().empty() ? kExitOk : kExitStopped;
}

} // namespace

// Brings the data files of the symbols in a folder up to date, as the download dialog does, and
// prints the report.
int RunDownload(Arguments& arguments) {
    const std::string folder = arguments.TakeValue("--folder").value_or(".");
    const auto from = arguments.TakeValue("--from");
    const auto to = arguments.TakeValue("--to");
    const std::string period = arguments.TakeValue("--period").value_or("daily");
    const bool overwrite = arguments.TakeFlag("--overwrite");
    const auto historicalHost = arguments.TakeValue("--historical-host");
    const auto quoteHost = arguments.TakeValue("--quote-host");
    const auto currencyHost = arguments.TakeValue("--currency-host");
    const auto symbols = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (symbols.empty())
        return UsageError("download takes at least one SYMBOL");
    const auto periodicity = ParsePeriodicityArgument(period);
    if (!periodicity)
        return UsageError("--period is daily, weekly or monthly");
    const auto today = Today();
    const auto start = from ? DateArgument(*from) : std::optional(YearsEarlier(today, 2));
    const auto end = to ? DateArgument(*to) : std::optional(today);
    if (!start || !end)
        return UsageError("dates are written YYYY-MM-DD");
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "tessaly-cli: " << folder << " is not a folder\n";
        return kExitFailure;
    }

    Endpoints endpoints = UserEndpoints();
    if (historicalHost)
        endpoints.historicalHost = *historicalHost;
    if (quoteHost)
        endpoints.quoteHost = *quoteHost;
    if (currencyHost)
        endpoints.currencyHost = *currencyHost;
    const DownloadRun run{JoinSymbols(symbols), *start, *end, *periodicity, overwrite};
    return DownloadAndReport(std::filesystem::absolute(folder, error), endpoints, run);
}

} // namespace tessaly::cli
