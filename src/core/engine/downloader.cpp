// SPDX-License-Identifier: GPL-3.0-or-later
// The run over a list of symbols. The engine's other jobs live in files of their own: downloadplan
// (what to ask for), quotefetch (the request), historymerge (the data file), recentquote and
// quotepage (the recent quote), downloadprogress (the dialog's times).
#include "core/engine/downloader.h"

#include "core/base/clock.h"
#include "core/base/folders.h"
#include "core/base/messageboxes.h"
#include "core/base/trim.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/downloadreport.h"
#include "core/engine/securitieslist.h"

namespace tessaly {

namespace {

// Stands in for the dialog when a run has none.
class SilentObserver final : public DownloadObserver {
public:
    bool OverwriteAllRecords() const override { return false; }
    void SetCurrentSymbol(std::string_view) override {}
    void SetElapsedTime(std::string_view) override {}
    void SetRemainingTime(std::string_view) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPosition(int) override {}
    void PauseBetweenSecurities() override {}
};

} // namespace

Downloader::Downloader(HttpTransport& transport, Folders& folders, MessageBoxes& messages,
                       Endpoints endpoints)
    : transport_(transport)
    , folders_(folders)
    , messages_(messages)
    , endpoints_(std::move(endpoints)) {}

void Downloader::RefreshRow(std::string_view symbol) {
    if (list_ == nullptr)
        return;
    const std::filesystem::path folder = folders_.CurrentFolder();
    list_->RemoveSecurityRows(symbol);
    list_->AddSecurityRow(SecurityFilePath(folder, symbol).filename().string(), folder);
}

bool Downloader::CreateReport(ReportWriter& report) {
    std::error_code ignored;
    std::filesystem::create_directories(folders_.ProgramFolder(), ignored);
    if (report.Create(folders_.ProgramFolder() / std::string(kReportFileName)))
        return true;
    messages_.Show("The download report could not be created, so nothing was downloaded: " + report.Error(),
                   kErrorCaption, MessageButtons::Ok, MessageIcon::Error);
    return false;
}

int Downloader::RunDownload(std::string_view symbols, std::chrono::year_month_day start,
                            std::chrono::year_month_day end, Periodicity periodicity) {
    if (running_)
        return 0;
    running_ = true;
    reportFailed_ = false;
    SilentObserver silent;
    DownloadObserver* const given = dialog_;
    if (dialog_ == nullptr)
        dialog_ = &silent;

    symbols = TrimBlanks(symbols);
    dialog_->SetProgressRange(0, static_cast<int>(symbols.size()));
    const std::int64_t startSeconds = Clock::Instance().NowSeconds();
    ReportWriter report;
    if (CreateReport(report)) {
        dialog_->ShowWaitCursor();
        DownloadEach(symbols, start, end, periodicity, report, startSeconds);
        dialog_->SetProgressPosition(static_cast<int>(symbols.size()));
        dialog_->RestoreCursor();
        report.Close();
    } else {
        reportFailed_ = true;
    }
    dialog_ = given;
    running_ = false;
    return 0;
}

void Downloader::DownloadEach(std::string_view symbols, std::chrono::year_month_day start,
                              std::chrono::year_month_day end, Periodicity periodicity, ReportWriter& report,
                              std::int64_t startSeconds) {
    const auto total = static_cast<std::int64_t>(symbols.size());
    std::size_t pos = 0;
    for (std::size_t next = symbols.find(' '); next != std::string_view::npos;
         next = symbols.find(' ', pos)) {
        const std::string_view symbol = symbols.substr(pos, next - pos);
        dialog_->SetCurrentSymbol(symbol);
        const int count = abort_ ? 0 : DecideAndDownload(symbol, start, end, periodicity);
        report.WriteLine(symbol, count);
        if (abort_)
            return;
        pos = next + 1;
        dialog_->SetProgressPosition(static_cast<int>(pos));
        ShowTimes(startSeconds, static_cast<std::int64_t>(pos), total);
        dialog_->PauseBetweenSecurities();
        dialog_->ShowWaitCursor();
    }
    // The last symbol has no blank after it.
    const std::string_view symbol = symbols.substr(pos);
    report.WriteLine(symbol, abort_ ? 0 : DecideAndDownload(symbol, start, end, periodicity));
}

} // namespace tessaly
