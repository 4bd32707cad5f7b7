// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/downloaddialog.h"
#include "core/base/tsvfield.h"
#include "core/symbols/symboldatabase.h"

#include "core/base/messageboxes.h"
#include "core/base/symbollist.h"
#include "core/datafile/calendar.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/downloadreport.h"
#include "core/engine/runreport.h"
#include "core/engine/securitieslist.h"
#include "gui/dialogs/completionsound.h"
#include "gui/dialogs/downloadreportdialog.h"
#include "gui/dialogs/pickerdate.h"
#include "gui/dialogs/symbollistedit.h"
#include "gui/help/helpfile.h"
#include "gui/help/helptopic.h"
#include "gui/library/windowdate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <chrono>
#include <utility>

namespace tessaly {

namespace {

// Converts by explicit size, so a view without a terminator is copied exactly as UTF-8.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The periodicity buttons in their order; a button's id is its place here.
constexpr std::array<Periodicity, 3> kPeriodicityButtons = {Periodicity::Daily, Periodicity::Weekly,
                                                            Periodicity::Monthly};

} // namespace

// The securities list as the run refreshes it: each change is made on the window's thread before
// the run goes on, so a click the change leads to is seen at the run's next check.
class DownloadDialog::UiList final : public SecuritiesList {
public:
    // list may be null; then every row change is dropped.
    UiList(TaskContext& context, SecuritiesList* list)
        : context_(context)
        , list_(list) {}

    // The symbol is copied into an owned string before the call is handed to the window's thread,
    // since the view belongs to the caller.
    void RemoveSecurityRows(std::string_view symbol) override {
        if (list_ != nullptr)
            context_.Show([list = list_, symbol = std::string(symbol)] { list->RemoveSecurityRows(symbol); });
    }
    // Likewise, the file name is copied and the folder is captured by value.
    void AddSecurityRow(std::string_view fileName, const std::filesystem::path& folder) override {
        if (list_ != nullptr)
            context_.Show([list = list_, fileName = std::string(fileName), folder] {
                list->AddSecurityRow(fileName, folder);
            });
    }

private:
    TaskContext& context_;
    SecuritiesList* list_;
};

// The dialog as the run sees it from its worker thread: what the run shows is queued to the
// window's thread in the order it is shown; the overwrite choice and Cancel are read directly.
class DownloadDialog::RunPartner final : public DownloadObserver {
public:
    explicit RunPartner(DownloadDialog& dialog)
        : dialog_(dialog) {}

    // overwrite_ is atomic, so the worker reads whatever the window's thread stored last, without
    // touching the checkbox itself.
    bool OverwriteAllRecords() const override { return dialog_.overwrite_.load(); }
    void SetCurrentSymbol(std::string_view symbol) override { SetText(dialog_.currentSymbol_, symbol); }
    void SetElapsedTime(std::string_view text) override { SetText(dialog_.elapsed_, text); }
    void SetRemainingTime(std::string_view text) override { SetText(dialog_.remaining_, text); }
    // The bar pointer is read now, and the bounds are captured by value; the call runs later on
    // the window's thread.
    void SetProgressRange(int lower, int upper) override {
        QProgressBar* bar = dialog_.progress_;
        Post([bar, lower, upper] { bar->setRange(lower, upper); });
    }
    void SetProgressPosition(int position) override {
        QProgressBar* bar = dialog_.progress_;
        Post([bar, position] { bar->setValue(position); });
    }
    // The check between securities: a Cancel clicked since the last one stops the run here.
    void PauseBetweenSecurities() override {
        // Cancel only sets the run's flag. Here, between securities, the flag is turned into the
        // engine's abort.
        if (dialog_.run_.IsCancelled())
            dialog_.engine_.SetAbort();
    }
    // The error that stops the run is shown on the window's thread while the run waits.
    void RunFailed(std::string_view error) override {
        // Without message boxes, the error is not shown at all.
        MessageBoxes* messages = dialog_.setup_.messages;
        if (messages == nullptr)
            return;
        // The error text is copied, since the view's storage belongs to the caller.
        dialog_.run_.Context().Show([messages, text = std::string(error)] {
            messages->Show(text, Downloader::kErrorCaption, MessageButtons::Ok, MessageIcon::Error);
        });
    }
    // cursorShown_ keeps repeated calls from posting more than one busy-cursor change until
    // RestoreCursor resets it.
    void ShowWaitCursor() override {
        if (cursorShown_)
            return;
        cursorShown_ = true;
        DownloadDialog* dialog = &dialog_;
        Post([dialog] { dialog->setCursor(Qt::BusyCursor); });
    }
    // Restoring always posts, even when no busy cursor was shown.
    void RestoreCursor() override {
        cursorShown_ = false;
        DownloadDialog* dialog = &dialog_;
        Post([dialog] { dialog->unsetCursor(); });
    }

private:
    template <typename Work>
    void Post(Work&& work) {
        // Queued with the dialog as context: calls run on the dialog's thread in the order posted,
        // and ones still pending when the dialog is deleted are dropped.
        QMetaObject::invokeMethod(&dialog_, std::forward<Work>(work), Qt::QueuedConnection);
    }
    void SetText(QLabel* label, std::string_view text) {
        // The text becomes a QString on the worker's side, so the queued call owns its copy.
        Post([label, text = FromView(text)] { label->setText(text); });
    }

    DownloadDialog& dialog_;
    bool cursorShown_ = false;
};

// setup_ is moved in first; the later members read from setup_, never from the moved-from
// parameter, and engine_ is bound to the source and folders_ for its whole life.
DownloadDialog::DownloadDialog(DownloadSetup setup, const HelpFile& help, QWidget* parent)
    : QDialog(parent)
    , setup_(std::move(setup))
    , folders_(setup_.folder, setup_.programFolder)
    , list_(std::make_unique<UiList>(run_.Context(), setup_.list))
    , partner_(std::make_unique<RunPartner>(*this))
    , engine_(*setup_.source, folders_) {
    run_.SetWorkName(tr("A download"));
    engine_.SetFallback(setup_.fallback);
    engine_.SetTimeBudget(setup_.timeBudget);
    // The engine is wired before any run: the run's cancel flag as its stop flag, the list and
    // partner for its callbacks, and findingsAfterRun_ for its changed-files check.
    engine_.SetStopFlag(&run_.CancelFlag());
    engine_.SetSecuritiesList(list_.get());
    engine_.SetDialog(partner_.get());
    engine_.SetChangedFilesCheck(&findingsAfterRun_);
    BuildLayout(help);

    // The default range ends today and starts two years earlier.
    const auto today = Today();
    endDate_->setDate(PickerDateOf(today));
    startDate_->setDate(PickerDateOf(YearsEarlier(today, 2)));
    // The symbols are filtered before the first count is shown, so the count is of accepted
    // symbols only.
    TakeSelectedSymbols(setup_.selectedSymbols);
    ShowSymbolCount();
}

// Each symbol is checked with FaultOf. Valid ones go to the field in their order; each refused one
// becomes a line "Left out: symbol (reason)", with the symbol escaped as a TSV field. The refused
// label is shown only when at least one was refused.
void DownloadDialog::TakeSelectedSymbols(const std::vector<std::string>& selected) {
    std::vector<std::string> valid;
    QStringList refused;
    for (const std::string& symbol : selected) {
        const SymbolFault fault = FaultOf(symbol);
        if (fault == SymbolFault::None)
            valid.push_back(symbol);
        else
            refused.push_back(
                tr("Left out: %1 (%2)").arg(FromView(EscapeTsvField(symbol)), FromView(FaultText(fault))));
    }
    symbols_->SetSymbols(valid);
    refused_->setText(refused.join(QLatin1Char('\n')));
    refused_->setVisible(!refused.isEmpty());
}

DownloadDialog::~DownloadDialog() {
    // Closed with a run still going (the program is ending): the run stops at its next check, and
    // everything it works with stays until it has.
    run_.Stop();
}

// Reads the field as it stands now; each symbol is converted with toStdString, which gives UTF-8.
SymbolList DownloadDialog::Symbols() const {
    SymbolList symbols;
    for (const QString& symbol : symbols_->Symbols())
        symbols.push_back(symbol.toStdString());
    return symbols;
}

void DownloadDialog::ShowSymbolCount() {
    const auto count = symbols_->Symbols().size();
    // Every count but 1 takes the plural, so 0 shows as "0 symbols".
    symbolCount_->setText(count == 1 ? tr("1 symbol") : tr("%1 symbols").arg(count));
}

// Locks only the fields the run copies at its start. The overwrite box stays usable, since the run
// reads it as it goes; read-only still lets the symbols be selected.
void DownloadDialog::LockRunFields(bool locked) {
    symbols_->setReadOnly(locked);
    startDate_->setEnabled(!locked);
    endDate_->setEnabled(!locked);
    for (QAbstractButton* button : periodicityGroup_->buttons())
        button->setEnabled(!locked);
}

QDate DownloadDialog::StartDate() const {
    return startDate_->date();
}

QDate DownloadDialog::EndDate() const {
    return endDate_->date();
}

void DownloadDialog::BuildLayout(const HelpFile& help) {
    setWindowTitle(tr("Download Historical Quotes"));
    SetHelpTopic(this, QStringLiteral("downloaddlg.htm"));
    QGroupBox* info = BuildSecurityInfo();
    QGroupBox* progressBox = BuildProgressBox();
    overwriteBox_ = new QCheckBox(tr("Overwrite all records"), this);
    // The atomic overwrite_ mirrors the checkbox, so the worker never touches the widget.
    connect(overwriteBox_, &QCheckBox::toggled, this, [this](bool checked) { overwrite_ = checked; });
    QHBoxLayout* buttons = BuildButtons(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(progressBox);
    layout->addWidget(overwriteBox_);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

// The symbols, the date range and the periodicity.
QGroupBox* DownloadDialog::BuildSecurityInfo() {
    auto* info = new QGroupBox(tr("Security info"), this);
    auto* infoGrid = new QGridLayout(info);
    symbols_ = new SymbolListEdit(info);
    symbols_->setObjectName(QStringLiteral("symbols"));
    symbols_->setAccessibleName(tr("Security symbols, one a line"));
    symbolCount_ = new QLabel(info);
    symbolCount_->setObjectName(QStringLiteral("symbolCount"));
    symbolCount_->setAccessibleName(tr("Number of symbols"));
    connect(symbols_, &QPlainTextEdit::textChanged, this, &DownloadDialog::ShowSymbolCount);
    refused_ = new QLabel(info);
    refused_->setObjectName(QStringLiteral("refusedSymbols"));
    refused_->setAccessibleName(tr("Symbols left out"));
    refused_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refused_->setWordWrap(true);
    refused_->hide();
    // Both pickers share a calendar popup, the window's date format and right alignment.
    const auto datePicker = [info](const QString& name) {
        auto* picker = new QDateEdit(info);
        picker->setObjectName(name);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(WindowDateFormat());
        picker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return picker;
    };
    startDate_ = datePicker(QStringLiteral("startDate"));
    endDate_ = datePicker(QStringLiteral("endDate"));
    auto* periodicityRow = new QHBoxLayout;
    periodicityGroup_ = new QButtonGroup(this);
    const QString periodicityNames[] = {tr("&Daily"), tr("&Weekly"), tr("&Monthly")};
    // Each button's id is its index in kPeriodicityButtons, which is how the idClicked handler
    // maps a click back to a periodicity.
    for (int id = 0; id < static_cast<int>(kPeriodicityButtons.size()); ++id) {
        auto* button = new QRadioButton(periodicityNames[id], info);
        periodicityGroup_->addButton(button, id);
        periodicityRow->addWidget(button);
    }
    periodicityRow->addStretch();
    // Checking button 0 here does not emit idClicked, so periodicity_ keeps its own initial value
    // until the first click.
    periodicityGroup_->button(0)->setChecked(true);
    connect(periodicityGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { periodicity_ = kPeriodicityButtons[static_cast<std::size_t>(id)]; });
    infoGrid->addWidget(new QLabel(tr("Security symbol"), info), 0, 0, Qt::AlignTop);
    infoGrid->addWidget(symbols_, 0, 1);
    infoGrid->addWidget(symbolCount_, 1, 1);
    infoGrid->addWidget(refused_, 2, 1);
    infoGrid->addWidget(new QLabel(tr("Start Date:"), info), 3, 0);
    infoGrid->addWidget(startDate_, 3, 1, Qt::AlignLeft);
    infoGrid->addWidget(new QLabel(tr("End Date:"), info), 4, 0);
    infoGrid->addWidget(endDate_, 4, 1, Qt::AlignLeft);
    infoGrid->addWidget(new QLabel(tr("Periodicity:"), info), 5, 0);
    infoGrid->addLayout(periodicityRow, 5, 1);
    infoGrid->setColumnStretch(1, 1);
    return info;
}

// The progress bar, the current symbol and the elapsed and remaining times.
QGroupBox* DownloadDialog::BuildProgressBox() {
    auto* progressBox = new QGroupBox(tr("Progress"), this);
    auto* progressGrid = new QGridLayout(progressBox);
    progress_ = new QProgressBar(progressBox);
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    currentSymbol_ = new QLabel(progressBox);
    currentSymbol_->setObjectName(QStringLiteral("currentSymbol"));
    elapsed_ = new QLabel(progressBox);
    elapsed_->setObjectName(QStringLiteral("elapsed"));
    remaining_ = new QLabel(progressBox);
    remaining_->setObjectName(QStringLiteral("remaining"));
    // Room for "00:00:00" before the first time is known.
    const int timeWidth = fontMetrics().horizontalAdvance(QStringLiteral("000:00:00"));
    elapsed_->setMinimumWidth(timeWidth);
    remaining_->setMinimumWidth(timeWidth);
    // The bar spans all four columns, and the current symbol spans rows 1 and 2 in column 0.
    // Column 1 stretches to push the time labels to the right.
    progressGrid->addWidget(progress_, 0, 0, 1, 4);
    progressGrid->addWidget(currentSymbol_, 1, 0, 2, 1);
    progressGrid->addWidget(new QLabel(tr("Elapsed time:"), progressBox), 1, 2, Qt::AlignRight);
    progressGrid->addWidget(elapsed_, 1, 3);
    progressGrid->addWidget(new QLabel(tr("Remaining time:"), progressBox), 2, 2, Qt::AlignRight);
    progressGrid->addWidget(remaining_, 2, 3);
    progressGrid->setColumnStretch(1, 1);
    return progressBox;
}

// Only Get quotes is the default; Help and Cancel are not auto-default, so Enter starts a
// download.
QHBoxLayout* DownloadDialog::BuildButtons(const HelpFile& help) {
    help_ = new QPushButton(tr("Help"), this);
    help_->setAutoDefault(false);
    getQuotes_ = new QPushButton(tr("Get &quotes"), this);
    getQuotes_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(help_, &QPushButton::clicked, this, [this, help] { ShowHelpOf(help, this); });
    connect(getQuotes_, &QPushButton::clicked, this, &DownloadDialog::GetQuotes);
    // Cancel goes through the overridden reject, which cancels a running download instead of
    // closing the dialog.
    connect(cancel_, &QPushButton::clicked, this, &DownloadDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help_);
    buttons->addStretch();
    buttons->addWidget(getQuotes_);
    buttons->addWidget(cancel_);
    return buttons;
}

// Does nothing and returns false while a run is going; otherwise it starts one and returns true.
bool DownloadDialog::GetQuotes() {
    if (run_.IsRunning())
        return false;
    // The run works on the values it starts with; only the overwrite choice is read as it goes.
    const SymbolList symbols = Symbols();
    const auto start = CalendarDateOf(StartDate());
    const auto end = CalendarDateOf(EndDate());
    const Periodicity periodicity = periodicity_;
    getQuotes_->setEnabled(false);
    LockRunFields(true);
    run_.Start(
        [this, symbols, start, end, periodicity](TaskContext&) {
            // The worker builds markets_ from the installed symbol database anew for each run and
            // hands it to the engine by pointer, so markets_ must stay alive while the engine
            // works.
            markets_ = SymbolMarkets::FromExchanges(SymbolDatabase::LoadInstalled().SymbolExchanges());
            engine_.SetSymbolMarkets(&markets_);
            // lastRun_ is written here on the worker and read by OnRunFinished once the run has
            // ended.
            lastRun_ = engine_.RunDownload(symbols, start, end, periodicity);
        },
        [this] { OnRunFinished(); });
    return true;
}

void DownloadDialog::reject() {
    if (!run_.IsRunning()) {
        // With no run, Cancel aborts the engine and closes the dialog as usual.
        engine_.SetAbort();
        QDialog::reject();
        return;
    }
    // With a run going, the dialog stays open: cancelled_ records the choice, and the button is
    // disabled against a second click. The dialog closes in OnRunFinished.
    cancelled_ = true;
    run_.Cancel();
    cancel_->setEnabled(false);
    cancel_->setText(tr("Cancelling…"));
}

void DownloadDialog::OnRunFinished() {
    LockRunFields(false);
    // The dialog closes with reject after a cancel and with accept otherwise, before the sound and
    // the report, so the report opens over the parent.
    if (cancelled_)
        QDialog::reject();
    else
        accept();
    // A run that could not start (no report file, the folder held by another run) has said so and
    // downloaded nothing; an older report left on disk would only mislead.
    if (lastRun_.end != RunEnd::NotStarted) {
        // An injected playSound or showReport replaces the default sound and the modal report
        // dialog.
        if (setup_.playSound)
            setup_.playSound(setup_.soundFile);
        else
            PlayCompletionSound(setup_.soundFile);
        // The report is read from the program folder under kReportFileName.
        const std::filesystem::path report = setup_.programFolder / std::string(kReportFileName);
        QWidget* owner = parentWidget();
        if (setup_.showReport) {
            setup_.showReport(owner, report);
        } else {
            DownloadReportDialog dialog(report, owner);
            dialog.exec();
        }
    }
    // RunFinished is emitted last, after any modal report has been closed.
    Q_EMIT RunFinished();
}

} // namespace tessaly
