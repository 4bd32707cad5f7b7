// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/folders.h"
#include "core/engine/downloader.h"
#include "core/health/findingsafterrun.h"
#include "gui/tasks/backgroundtask.h"

#include <QDate>
#include <QDialog>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tessaly {

class HelpFile;
class MessageBoxes;
class QuoteSource;
class SecuritiesList;
class SymbolListEdit;

// What the download dialog needs of the program around it.
struct DownloadSetup {
    // The symbols of the selected rows of the securities list, in list order.
    std::vector<std::string> selectedSymbols;
    // The folder the securities are listed in; their data files are downloaded there.
    std::filesystem::path folder;
    // Where the run writes its report.
    std::filesystem::path programFolder;
    // The sound played when a run ends.
    std::filesystem::path soundFile;
    // The source the run asks, and the one it asks when that fails for a symbol (may be null).
    QuoteSource* source = nullptr;
    QuoteSource* fallback = nullptr;
    // The time the requests of one security may take together (Sources/RequestTimeLimitSeconds).
    std::chrono::milliseconds timeBudget{std::chrono::seconds{kDefaultRequestTimeLimitSeconds}};
    MessageBoxes* messages = nullptr;
    // The list whose rows are refreshed after each download; may be null.
    SecuritiesList* list = nullptr;
    // Plays the completion sound; empty for PlayCompletionSound.
    std::function<void(const std::filesystem::path&)> playSound;
    // Shows the report once a run has ended; empty for a modal Last Download Report.
    std::function<void(QWidget* parent, const std::filesystem::path& reportFile)> showReport;
};

// The Download Historical Quotes dialog: the selected symbols, the date range, the periodicity and
// the overwrite choice; Get quotes runs the download on a worker thread while the window answers,
// then closes the dialog, plays the completion sound and shows the report. Every effect of the run
// on this dialog, the securities list and the message boxes happens on the window's thread, in the
// order the run asks for them.
class DownloadDialog final : public QDialog {
    Q_OBJECT
public:
    DownloadDialog(DownloadSetup setup, const HelpFile& help, QWidget* parent = nullptr);
    ~DownloadDialog() override;

    // The symbols in the field, as the run takes them.
    SymbolList Symbols() const;
    QDate StartDate() const;
    QDate EndDate() const;
    Periodicity SelectedPeriodicity() const { return periodicity_; }
    bool Overwrite() const { return overwrite_; }
    bool IsRunning() const { return run_.IsRunning(); }
    // What the last run did; empty before the first.
    const RunResult& LastRun() const { return lastRun_; }
    // Set by Cancel during a run; the sources read it to give up a request under way.
    const std::atomic<bool>& CancelFlag() const { return run_.CancelFlag(); }
    // Starts the run as the Get quotes button does; false when a run is already going on.
    bool GetQuotes();

    SymbolListEdit* SymbolEdit() const { return symbols_; }
    QLabel* SymbolCountLabel() const { return symbolCount_; }
    // Names the selected symbols left out of the field as not valid (hidden when there are none).
    QLabel* RefusedSymbolsLabel() const { return refused_; }
    QButtonGroup* PeriodicityButtons() const { return periodicityGroup_; }
    QDateEdit* StartDateEdit() const { return startDate_; }
    QDateEdit* EndDateEdit() const { return endDate_; }
    QCheckBox* OverwriteBox() const { return overwriteBox_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QLabel* CurrentSymbolLabel() const { return currentSymbol_; }
    QLabel* ElapsedLabel() const { return elapsed_; }
    QLabel* RemainingLabel() const { return remaining_; }
    QPushButton* GetQuotesButton() const { return getQuotes_; }
    QPushButton* CancelButton() const { return cancel_; }

public Q_SLOTS:
    // Cancel: before a run the dialog closes at once; during a run the button says "Cancelling…"
    // while the run gives up its request under way, and the dialog then closes as after a finished
    // run.
    void reject() override;

Q_SIGNALS:
    // The run has returned, the dialog is closed, the sound asked for and the report shown.
    void RunFinished();

private:
    class RunPartner;
    class UiList;

    void BuildLayout(const HelpFile& help);
    QGroupBox* BuildSecurityInfo();
    QGroupBox* BuildProgressBox();
    QHBoxLayout* BuildButtons(const HelpFile& help);
    void OnRunFinished();
    void ShowSymbolCount();
    // Puts the selected symbols into the field, one a line; one with a blank or a control character
    // cannot be one line of it, so it is left out and named beneath.
    void TakeSelectedSymbols(const std::vector<std::string>& selected);
    // Locks the symbols, dates and periodicity while a run goes on, which works on the values it
    // started with, and unlocks them after.
    void LockRunFields(bool locked);

    DownloadSetup setup_;
    FixedFolders folders_;
    // The run; made first, as the parts of the engine that reach the window are made on it.
    BackgroundTask run_;
    std::unique_ptr<UiList> list_;
    std::unique_ptr<RunPartner> partner_;
    // The markets of the symbol database, read by each run, and the check of the files a run
    // changed, whose findings the report names.
    SymbolMarkets markets_;
    FindingsAfterRun findingsAfterRun_{&markets_};
    Downloader engine_;
    bool cancelled_ = false;
    // Read by the run before every security, set on the window's thread.
    std::atomic<bool> overwrite_{false};
    // What the last run did; written by the run, read once it has returned.
    RunResult lastRun_;
    Periodicity periodicity_ = Periodicity::Daily;

    SymbolListEdit* symbols_ = nullptr;
    QLabel* symbolCount_ = nullptr;
    QLabel* refused_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QButtonGroup* periodicityGroup_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* currentSymbol_ = nullptr;
    QLabel* elapsed_ = nullptr;
    QLabel* remaining_ = nullptr;
    QCheckBox* overwriteBox_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* getQuotes_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace tessaly
