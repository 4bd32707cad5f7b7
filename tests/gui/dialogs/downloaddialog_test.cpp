// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/messageboxes.h"
#include "core/datafile/folderlock.h"
#include "core/engine/downloadreport.h"
#include "core/engine/securitieslist.h"
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"
#include "gui/dialogs/downloaddialog.h"
#include "gui/dialogs/downloadreportdialog.h"
#include "gui/dialogs/pickerdate.h"
#include "gui/dialogs/symbollistedit.h"
#include "gui/help/helpfile.h"
#include "gui/help/helpviewer.h"
#include "support/accessiblenames.h"
#include "support/fakequoteserver.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tessaly;
using tessaly::test::FakeQuoteServer;
using tessaly::test::TempFolder;

namespace {

// The header line written at the top of a data file that the overwrite test prepares by hand.
constexpr std::string_view kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

// The list's refreshes in order; `onAdd` runs after each added row, on the window's thread.
struct RecordingList final : SecuritiesList {
    std::vector<std::string> calls;
    bool allOnWindowThread = true;
    std::function<void()> onAdd;
    // Each refresh is noted as a short text, such as "remove MSFT" or "add MSFT.csv", so a test
    // can compare the whole order at once.
    void RemoveSecurityRows(std::string_view symbol) override { Note("remove " + std::string(symbol)); }
    void AddSecurityRow(std::string_view fileName, const std::filesystem::path&) override {
        Note("add " + std::string(fileName));
        if (onAdd)
            onAdd();
    }
    void Note(std::string call) {
        calls.push_back(std::move(call));
        // Turns false for good once any refresh comes from a thread other than the application's.
        allOnWindowThread = allOnWindowThread && QThread::currentThread() == qApp->thread();
    }
};

// Returns a path in the artifacts folder, creating the folder first, for the screenshots the tests
// save.
QString Artifact(const char* name) {
    QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
    return QStringLiteral(TESSALY_ARTIFACTS_DIR "/") + QString::fromUtf8(name);
}

// A download dialog over a data folder and the fake quote server, with the sound and the report
// recorded instead of played and shown.
class Harness {
public:
    Harness() {
        // Started before anything reads BaseUrl, which the endpoints below are set from.
        server.Start();
        setup.folder = data.Path();
        setup.programFolder = program.Path();
        setup.soundFile = program / "complete.wav";
        Endpoints endpoints;
        // Historical, quote and currency requests all go to the fake server.
        endpoints.historicalHost = endpoints.quoteHost = endpoints.currencyHost = server.BaseUrl();
        source =
            MakeQuoteSource(SourceKind::Csv, endpoints, SourceSettings{}, transport,
                            SourceHooks{.cancelled = [this] { return cancel != nullptr && cancel->load(); }});
        setup.source = source.get();
        setup.messages = &messages;
        // Runs while each message box is asked and records whether every one of them came on the
        // window thread.
        messages.whileAsked = [this] {
            messagesOnWindowThread = messagesOnWindowThread && QThread::currentThread() == qApp->thread();
        };
        setup.list = &list;
        setup.playSound = [this](const std::filesystem::path& file) { sounds.push_back(file); };
        // Builds a real report dialog from the file without showing it and keeps each row as
        // column 2, column 0 and column 1, such as "1 IBM updated (1 record)"; the rows are
        // cleared first, so only the last report is kept.
        setup.showReport = [this](QWidget*, const std::filesystem::path& file) {
            DownloadReportDialog report(file);
            reportRows.clear();
            for (int row = 0; row < report.List()->topLevelItemCount(); ++row) {
                const QTreeWidgetItem* item = report.List()->topLevelItem(row);
                reportRows.push_back(item->text(2) + u' ' + item->text(0) + u' ' + item->text(1));
            }
            reportSummary = report.Summary()->text();
            ++reportsShown;
        };
    }

    // The symbols go into the setup the dialog is built from, and cancel points at the flag of
    // this dialog, which must outlive any run it starts.
    std::unique_ptr<DownloadDialog> Open(std::vector<std::string> symbols) {
        setup.selectedSymbols = std::move(symbols);
        auto dialog = std::make_unique<DownloadDialog>(setup, help);
        cancel = &dialog->CancelFlag();
        return dialog;
    }
    // Sets both dates, starts the run and waits until the dialog has ended it.
    static bool RunOver(DownloadDialog& dialog, QDate start, QDate end) {
        dialog.StartDateEdit()->setDate(start);
        dialog.EndDateEdit()->setDate(end);
        QSignalSpy finished(&dialog, &DownloadDialog::RunFinished);
        QTest::mouseClick(dialog.GetQuotesButton(), Qt::LeftButton);
        // The count test covers a run that ended before wait began, so an already sent RunFinished
        // still counts as finished.
        return finished.wait(20000) || finished.count() == 1;
    }
    // Reads the report file the run writes into the program folder.
    std::string Report() const { return test::ReadFile(program / std::string(kReportFileName)); }

    TempFolder data;
    TempFolder program;
    FakeQuoteServer server;
    CurlTransport transport;
    const std::atomic<bool>* cancel = nullptr;
    std::unique_ptr<QuoteSource> source;
    test::ScriptedMessageBoxes messages;
    bool messagesOnWindowThread = true;
    RecordingList list;
    // A relative help path; the help test replaces it with the shipped help folder.
    HelpFile help{std::filesystem::path("help")};
    DownloadSetup setup;
    std::vector<std::filesystem::path> sounds;
    QStringList reportRows;
    QString reportSummary;
    int reportsShown = 0;
};

} // namespace

class DownloadDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void InitialValues_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QDate>("start");
        // The start date is two years before today, and the end date is today itself.
        QTest::newRow("two rows") << QDate(2007, 1, 5) << QStringList{u"MSFT"_s, u"IBM"_s}
                                  << QDate(2005, 1, 5);
        // Two years before 29 February 2008 would be 29 February 2006, which does not exist, so
        // the start goes to 1 March 2006.
        QTest::newRow("leap day, nothing selected")
            << QDate(2008, 2, 29) << QStringList{} << QDate(2006, 3, 1);
    }
    void InitialValues() {
        QFETCH(QDate, today);
        QFETCH(QStringList, selected);
        // The clock is fixed at the row's today, so the date defaults do not depend on when the
        // test runs.
        test::ScopedClock clock(std::make_shared<test::FixedClock>(std::chrono::year_month_day{
            std::chrono::year(today.year()), std::chrono::month(unsigned(today.month())),
            std::chrono::day(unsigned(today.day()))}));
        Harness harness;
        std::vector<std::string> symbols;
        for (const QString& symbol : selected)
            symbols.push_back(symbol.toStdString());
        auto dialog = harness.Open(symbols);
        QCOMPARE(dialog->windowTitle(), u"Download Historical Quotes"_s);
        QCOMPARE(dialog->Symbols(), symbols);
        QVERIFY(dialog->RefusedSymbolsLabel()->isHidden());
        // QTEST compares with the row's start column by name.
        QTEST(dialog->StartDate(), "start");
        QCOMPARE(dialog->EndDate(), today);
        QVERIFY(dialog->SelectedPeriodicity() == Periodicity::Daily);
        QVERIFY(!dialog->Overwrite());
        QVERIFY(!dialog->OverwriteBox()->isChecked());
        QVERIFY(dialog->CurrentSymbolLabel()->text().isEmpty());
        QVERIFY(dialog->ElapsedLabel()->text().isEmpty());
        QVERIFY(dialog->RemainingLabel()->text().isEmpty());
        QVERIFY(dialog->GetQuotesButton()->isDefault());
        QCOMPARE(dialog->GetQuotesButton()->text(), u"Get &quotes"_s);
        // The screenshot is saved only for the row with symbols, so it shows a filled field.
        if (!selected.isEmpty()) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QVERIFY(dialog->grab().save(Artifact("download-dialog.png")));
        }
    }

    void HelpShowsTheDialogsTopic() {
        Harness harness;
        harness.help = HelpFile(std::filesystem::path(TESSALY_HELP_DIR));
        auto dialog = harness.Open({"MSFT"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(test::UnnamedControls(*dialog).join(u", "_s), QString());
        // The Help button has no accessor, so it is found among the dialog's push buttons by its
        // text.
        const auto help = dialog->findChildren<QPushButton*>();
        const auto button = std::find_if(help.begin(), help.end(),
                                         [](const QPushButton* b) { return b->text() == u"Help"_s; });
        QVERIFY(button != help.end());
        QTest::mouseClick(*button, Qt::LeftButton);
        auto* viewer = dialog->findChild<HelpViewer*>();
        QVERIFY(viewer != nullptr);
        // QTRY_VERIFY waits, because the viewer may show only after the click has been handled.
        QTRY_VERIFY(viewer->isVisible());
        QVERIFY(viewer->Browser().source().toString().endsWith(u"downloaddlg.htm"_s));
        QCOMPARE(viewer->Browser().documentTitle(), u"Download Historical Quotes"_s);
        viewer->close();
    }

    // The count under the field follows what is typed; Return starts a new symbol.
    void SymbolCountFollowsTyping() {
        Harness harness;
        auto dialog = harness.Open({});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QLabel* count = dialog->SymbolCountLabel();
        QCOMPARE(count->text(), u"0 symbols"_s);
        SymbolListEdit* field = dialog->SymbolEdit();
        // A click in the viewport gives the field focus before typing.
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        QTest::keyClicks(field, u"MSFT"_s);
        QCOMPARE(count->text(), u"1 symbol"_s);
        // Return only starts a new line; the count stays at one until a second symbol is typed.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(count->text(), u"1 symbol"_s);
        QTest::keyClicks(field, u"IBM"_s);
        QCOMPARE(count->text(), u"2 symbols"_s);
        // Three Backspaces remove IBM and leave an empty line after MSFT, which is not counted, so
        // the count is back to one.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(count->text(), u"1 symbol"_s);
        QCOMPARE(dialog->Symbols(), SymbolList{"MSFT"});
        QVERIFY(!field->accessibleName().isEmpty());
        QVERIFY(!count->accessibleName().isEmpty());
    }

    // A pasted list arrives one symbol a line, whatever separated its symbols.
    void PastedSymbolsGoOneALine_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("count");
        QTest::newRow("blanks") << u" MSFT IBM  AAPL"_s << u"MSFT\nIBM\nAAPL"_s << u"3 symbols"_s;
        QTest::newRow("commas and semicolons") << u"A,B;C, D"_s << u"A\nB\nC\nD"_s << u"4 symbols"_s;
        // Carriage returns, tabs and the empty lines at the end are all dropped, leaving three
        // lines.
        QTest::newRow("lines and tabs") << u"A\r\nB\tC\n\n"_s << u"A\nB\nC"_s << u"3 symbols"_s;
        // A single symbol with a caret stays as it is.
        QTest::newRow("one") << u"^GSPC"_s << u"^GSPC"_s << u"1 symbol"_s;
    }
    void PastedSymbolsGoOneALine() {
        QFETCH(QString, pasted);
        Harness harness;
        auto dialog = harness.Open({});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::clipboard()->setText(pasted);
        SymbolListEdit* field = dialog->SymbolEdit();
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTEST(field->toPlainText(), "lines");
        QTEST(dialog->SymbolCountLabel()->text(), "count");
    }

    // The symbols typed over the selected ones are the ones the run asks for.
    void TypedSymbolsAreWhatTheRunUses() {
        Harness harness;
        // The server holds MSFT too, so if the run used the selected symbol instead of the typed
        // ones, MSFT.csv would exist afterwards.
        for (const char* symbol : {"A", "B", "C", "MSFT"})
            harness.server.SetHistory(symbol, {"2007-01-05,5,5,5,5,50,5"});
        auto dialog = harness.Open({"MSFT"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        SymbolListEdit* field = dialog->SymbolEdit();
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        // Ctrl+A selects the preselected MSFT, so typing A replaces it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, u"A"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, u"B"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, u"C"_s);
        QCOMPARE(dialog->SymbolCountLabel()->text(), u"3 symbols"_s);
        QVERIFY(Harness::RunOver(*dialog, QDate(2007, 1, 5), QDate(2007, 1, 5)));
        // The report file has one line per symbol in run order, each ending in CR LF.
        QCOMPARE(harness.Report(), std::string("A,1\r\nB,1\r\nC,1\r\n"));
        // The shown report lists the last security first, so A, run first, comes last.
        QCOMPARE(harness.reportRows, (QStringList{u"1 C updated (1 record)"_s, u"1 B updated (1 record)"_s,
                                                  u"1 A updated (1 record)"_s}));
        QVERIFY(!std::filesystem::exists(harness.data / "MSFT.csv"));
    }

    // A selected symbol with a blank or a line break cannot be one line of the field: it is left out
    // and named beneath it, and the run never splits it into other symbols' files.
    void SelectedSymbolsThatAreNoOneValueAreLeftOutAndNamed() {
        Harness harness;
        // The server holds every part of the refused symbols, so a run that split them would write
        // files for them.
        for (const char* symbol : {"MSFT", "AB", "CD", "X", "Y"})
            harness.server.SetHistory(symbol, {"2007-01-05,5,5,5,5,50,5"});
        auto dialog = harness.Open({"MSFT", "AB CD", "X\nY"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->SymbolEdit()->toPlainText(), u"MSFT"_s);
        QCOMPARE(dialog->SymbolCountLabel()->text(), u"1 symbol"_s);
        QVERIFY(dialog->RefusedSymbolsLabel()->isVisible());
        // The label shows the line break as a backslash and n, keeping each refused symbol on one
        // line of the label.
        QCOMPARE(dialog->RefusedSymbolsLabel()->text(),
                 u"Left out: AB CD (not a valid symbol: it holds a blank)\n"
                 u"Left out: X\\nY (not a valid symbol: it holds a line break)"_s);
        QVERIFY(dialog->grab().save(Artifact("download-dialog-left-out.png")));
        QVERIFY(Harness::RunOver(*dialog, QDate(2007, 1, 5), QDate(2007, 1, 5)));
        QCOMPARE(harness.Report(), std::string("MSFT,1\r\n"));
        for (const char* file : {"AB.csv", "CD.csv", "X.csv", "Y.csv"})
            QVERIFY2(!std::filesystem::exists(harness.data / file), file);
    }

    // While a run goes on the symbols, dates and periodicity cannot be changed; they can again after.
    void FieldsAreLockedDuringARun() {
        Harness harness;
        harness.server.SetHistory("A", {"2007-01-05,5,5,5,5,50,5"});
        harness.server.SetHistory("B", {"2007-01-05,5,5,5,5,50,5"});
        auto dialog = harness.Open({"A", "B"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const auto periodicityEnabled = [&] {
            const auto buttons = dialog->PeriodicityButtons()->buttons();
            return std::count_if(buttons.begin(), buttons.end(),
                                 [](const QAbstractButton* b) { return b->isEnabled(); });
        };
        // onAdd runs in the middle of the run, on the window thread, so these checks see the
        // dialog while it is locked; checked counts how often they ran.
        int checked = 0;
        harness.list.onAdd = [&] {
            ++checked;
            SymbolListEdit* field = dialog->SymbolEdit();
            QVERIFY(field->isReadOnly());
            QTest::mouseClick(field->viewport(), Qt::LeftButton);
            // Typing into the read-only field must leave its text as it was.
            QTest::keyClicks(field, u"ZZ"_s);
            QCOMPARE(field->toPlainText(), u"A\nB"_s);
            QVERIFY(!dialog->StartDateEdit()->isEnabled());
            QVERIFY(!dialog->EndDateEdit()->isEnabled());
            QCOMPARE(periodicityEnabled(), 0);
            // A click on a disabled periodicity button must not change the choice away from daily.
            QTest::mouseClick(dialog->PeriodicityButtons()->button(1), Qt::LeftButton);
            QVERIFY(dialog->SelectedPeriodicity() == Periodicity::Daily);
        };
        QVERIFY(Harness::RunOver(*dialog, QDate(2007, 1, 5), QDate(2007, 1, 5)));
        QCOMPARE(checked, 2);
        QCOMPARE(harness.Report(), std::string("A,1\r\nB,1\r\n"));
        QVERIFY(!dialog->SymbolEdit()->isReadOnly());
        QVERIFY(dialog->StartDateEdit()->isEnabled());
        QVERIFY(dialog->EndDateEdit()->isEnabled());
        // After the run all three periodicity buttons are enabled again.
        QCOMPARE(periodicityEnabled(), 3);
    }

    void CalendarDates() {
        using namespace std::chrono;
        // Converting between QDate and the calendar date keeps year, month and day, across a
        // year's end and a leap day.
        QVERIFY(tessaly::CalendarDateOf(QDate(2007, 1, 5)) == year(2007) / 1 / 5);
        QVERIFY(tessaly::CalendarDateOf(QDate(2006, 12, 31)) == year(2006) / 12 / 31);
        QCOMPARE(tessaly::PickerDateOf(year(2024) / 2 / 29), QDate(2024, 2, 29));
        // A date that does not exist, such as 30 February, and an empty optional both give an
        // invalid QDate.
        QVERIFY(!tessaly::PickerDateOf(year(2005) / 2 / 30).isValid());
        QVERIFY(!tessaly::PickerDateOf(std::nullopt).isValid());
    }

    // Get quotes downloads the securities, refreshes their rows on the window's thread, closes the
    // dialog, then asks for the sound and shows the report, the last security first.
    void GetQuotesRunsAndReports() {
        Harness harness;
        harness.server.SetHistory("MSFT", {"2007-01-04,4,4,4,4,40,4", "2007-01-05,5,5,5,5,50,5"});
        harness.server.SetHistory("IBM", {"2007-01-05,9,9,9,9,90,9"});
        // XYZQ is not on the server, so the run counts it as an invalid symbol and writes -1 for
        // it in the report.
        auto dialog = harness.Open({"MSFT", "XYZQ", "IBM"});
        QCOMPARE(dialog->Symbols(), (SymbolList{"MSFT", "XYZQ", "IBM"}));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(Harness::RunOver(*dialog, QDate(2007, 1, 4), QDate(2007, 1, 5)));
        QCOMPARE(harness.Report(), std::string("MSFT,2\r\nXYZQ,-1\r\nIBM,1\r\n"));
        QCOMPARE(harness.reportSummary, u"2 updated, 0 no new data, 1 invalid symbol, 0 failed"_s);
        QCOMPARE(harness.reportRows, (QStringList{u"0 XYZQ invalid symbol"_s, u"1 IBM updated (1 record)"_s,
                                                  u"2 MSFT updated (2 records)"_s}));
        // Only the updated securities are refreshed, each row removed before it is added again.
        QCOMPARE(harness.list.calls,
                 (std::vector<std::string>{"remove MSFT", "add MSFT.csv", "remove IBM", "add IBM.csv"}));
        QVERIFY(harness.list.allOnWindowThread);
        // The sound asked for is the setup's sound file, asked exactly once.
        QCOMPARE(harness.sounds, std::vector<std::filesystem::path>{harness.program / "complete.wav"});
        QCOMPARE(harness.reportsShown, 1);
        // The run closed the dialog as accepted and is no longer running.
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->IsRunning());
        // The last symbol is never shown as the current one; the bar ends at the list's length.
        QCOMPARE(dialog->CurrentSymbolLabel()->text(), u"XYZQ"_s);
        QCOMPARE(dialog->ProgressBar()->maximum(), 13);
        QCOMPARE(dialog->ProgressBar()->value(), 13);
        QCOMPARE(dialog->ElapsedLabel()->text().size(), 8);
        QVERIFY(std::filesystem::exists(harness.data / "MSFT.csv"));
        QVERIFY(!std::filesystem::exists(harness.data / "XYZQ.csv"));
    }

    // A folder another run holds keeps the run from starting: the error shows in a box, on the
    // window's thread, and neither the chime nor a report follows.
    void FolderHeldByAnotherRunIsShownAsAnError() {
        Harness harness;
        harness.server.SetHistory("MSFT", {"2007-01-05,5,5,5,5,50,5"});
        FolderLock other;
        // Another FolderLock holds the data folder before the dialog opens, so the run cannot take
        // it.
        QCOMPARE(other.TryLock(harness.data.Path()), FolderLock::Result::Locked);
        auto dialog = harness.Open({"MSFT"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(Harness::RunOver(*dialog, QDate(2007, 1, 5), QDate(2007, 1, 5)));
        QCOMPARE(harness.messages.shown.size(), std::size_t(1));
        QCOMPARE(harness.messages.shown[0].text, "another run is updating " + harness.data.Path().string());
        QCOMPARE(harness.messages.shown[0].caption, std::string("Tessaly Error Message"));
        QCOMPARE(harness.messages.shown[0].icon, MessageIcon::Error);
        QVERIFY(harness.messagesOnWindowThread);
        // LastRun keeps the same error text that the box showed.
        QCOMPARE(dialog->LastRun().error, harness.messages.shown[0].text);
        QVERIFY(harness.sounds.empty());
        QCOMPARE(harness.reportsShown, 0);
        // No request reached the server, so the run stopped before any download.
        QVERIFY(harness.server.Requests().empty());
    }

    void CancelBeforeGetQuotesDownloadsNothing() {
        Harness harness;
        harness.server.SetHistory("MSFT", {"2007-01-05,5,5,5,5,50,5"});
        // A report from an earlier run; Cancel before Get quotes must leave it unchanged.
        test::WriteFile(harness.program / "report.txt", "OLD,3\r\n");
        auto dialog = harness.Open({"MSFT"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // A short wait gives any work that had started a chance to write before the checks.
        QTest::qWait(50);
        QCOMPARE(harness.Report(), std::string("OLD,3\r\n"));
        QVERIFY(harness.server.Requests().empty());
        QVERIFY(harness.sounds.empty());
        QCOMPARE(harness.reportsShown, 0);
        QVERIFY(!std::filesystem::exists(harness.data / "MSFT.csv"));
    }

    // Cancel clicked while the first of many securities is downloaded: the run finishes that one,
    // gives the next a line with 0 and stops; a second start meanwhile is refused. The window
    // answers throughout, and the sound and the report still follow.
    void CancelDuringARunStopsAtTheNextCheck() {
        Harness harness;
        std::string symbols;
        std::vector<std::string> selected;
        // Twelve symbols, A to L, each with one record on the server.
        for (char c = 'A'; c <= 'L'; ++c) {
            harness.server.SetHistory(std::string(1, c), {"2007-01-05,5,5,5,5,50,5"});
            selected.emplace_back(1, c);
        }
        auto dialog = harness.Open(selected);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        bool refused = false;
        harness.list.onAdd = [&] {
            // onAdd first runs after A is added, while the run goes on and Cancel is on; the steps
            // below run only while Cancel is enabled.
            if (dialog->CancelButton()->isEnabled()) {
                // GetQuotes asked again while a run goes on returns false, which the test records
                // as refused.
                refused = !dialog->GetQuotes();
                // Processing events before the grab shows that the window still answers during the
                // run.
                QCoreApplication::processEvents();
                QVERIFY(dialog->grab().save(Artifact("download-dialog-running.png")));
                QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
                // Still open: it closes once the run has returned.
                QVERIFY(dialog->isVisible());
            }
        };
        QVERIFY(Harness::RunOver(*dialog, QDate(2007, 1, 5), QDate(2007, 1, 5)));
        QVERIFY(refused);
        // A was written with one record; B got its line with 0 and no file.
        QCOMPARE(harness.Report(), std::string("A,1\r\nB,0\r\n"));
        QVERIFY(!std::filesystem::exists(harness.data / "B.csv"));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(harness.sounds.size(), std::size_t(1));
        // The security the stop caught reads as cancelled, and every one after it as not reached.
        QStringList rows{u"0 B cancelled"_s};
        // C to L are ten symbols, the 10 not reached in the summary, listed from L down because
        // the report shows the last security first.
        for (char c = 'L'; c >= 'C'; --c)
            rows.push_back(u"0 "_s + QLatin1Char(c) + u" not reached"_s);
        rows.push_back(u"1 A updated (1 record)"_s);
        QCOMPARE(harness.reportRows, rows);
        QCOMPARE(harness.reportSummary,
                 u"1 updated, 0 no new data, 0 invalid symbols, 0 failed, 1 cancelled, 10 not reached"_s);
    }

    // A symbol the server refuses is reported and the run goes on with the next one.
    void OneFailingSymbolNeverEndsTheRun() {
        Harness harness;
        harness.server.SetHistory("A", {"2007-01-05,5,5,5,5,50,5"});
        // B's historical request is answered with HTTP status 401.
        harness.server.SetTrouble(FakeQuoteServer::Request::Historical, "B",
                                  {FakeQuoteServer::Trouble::Kind::Status, 401, ""});
        harness.server.SetHistory("C", {"2007-01-05,5,5,5,5,50,5"});
        auto dialog = harness.Open({"A", "B", "C"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(Harness::RunOver(*dialog, QDate(2007, 1, 5), QDate(2007, 1, 5)));
        // No question is asked about the failure; the run goes on to C by itself.
        QVERIFY(harness.messages.asked.empty());
        QCOMPARE(harness.Report(), std::string("A,1\r\nB,0\r\nC,1\r\n"));
        QVERIFY(std::filesystem::exists(harness.data / "C.csv"));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(harness.reportsShown, 1);
        // The refused symbol is counted and listed first as a failure, with the server's answer.
        QCOMPARE(harness.reportSummary, u"2 updated, 0 no new data, 0 invalid symbols, 1 failed"_s);
        QVERIFY2(harness.reportRows.first().startsWith(u"0 B "_s), qPrintable(harness.reportRows.first()));
    }

    // The run reads the box's state, however it changed: a click, the Space key, or a check set by
    // other means (an accessibility action) all leave the choice equal to what the box shows.
    void OverwriteChoiceFollowsTheBox() {
        Harness harness;
        auto dialog = harness.Open({"A"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCheckBox* box = dialog->OverwriteBox();
        // The click lands 8 pixels from the left edge at half height, on the box's indicator.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        QVERIFY(dialog->Overwrite());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        QVERIFY(!dialog->Overwrite());
        // setChecked changes the state without any user input; Overwrite still follows it.
        box->setChecked(true);
        QVERIFY(dialog->Overwrite());
        box->setChecked(false);
        QVERIFY(!dialog->Overwrite());
    }

    // The overwrite choice is read anew for every security: ticked after the first, it rewrites the
    // second, whose file would otherwise be left alone as newer than the end date.
    void OverwriteTickedDuringARunAppliesToTheRest() {
        Harness harness;
        harness.server.SetHistory("A", {"2007-01-05,5,5,5,5,50,5"});
        harness.server.SetHistory("B", {"2007-01-04,4,4,4,4,40,4", "2007-01-05,5,5,5,5,50,5"});
        // B.csv already holds a day after the end date, 8 January 2007, so without overwrite it
        // would be left alone.
        harness.data.Write(
            "B.csv", std::string(kHeader) +
                         "\r\n4-Jan-07,1,1,1,1,1,1\r\n5-Jan-07,1,1,1,1,1,1\r\n8-Jan-07,1,1,1,1,1,1\r\n");
        auto dialog = harness.Open({"A", "B"});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // After A is added the box is ticked, so the choice is already on when B's file is
        // handled.
        harness.list.onAdd = [&] {
            if (!dialog->OverwriteBox()->isChecked())
                QTest::mouseClick(dialog->OverwriteBox(), Qt::LeftButton, {},
                                  QPoint(8, dialog->OverwriteBox()->height() / 2));
        };
        QVERIFY(Harness::RunOver(*dialog, QDate(2007, 1, 4), QDate(2007, 1, 5)));
        QVERIFY(dialog->Overwrite());
        // B,2 shows that both of B's records were written over the old file.
        QCOMPARE(harness.Report(), std::string("A,1\r\nB,2\r\n"));
    }
};

QTEST_MAIN(DownloadDialogTest)
#include "downloaddialog_test.moc"
