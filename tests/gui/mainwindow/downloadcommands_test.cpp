// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/engine/runreport.h"
#include "gui/dialogs/downloaddialog.h"
#include "gui/dialogs/downloadreportdialog.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/lastreport.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"
#include "support/fakequoteserver.h"
#include "support/modaldialogs.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

using namespace Qt::StringLiterals;
using namespace tessaly;
using tessaly::test::FakeQuoteServer;
using tessaly::test::TempFolder;
using tessaly::test::WhenModalOpens;

namespace {

// Each row as its symbol and the first word of its status.
QStringList ReportRows(const DownloadReportDialog& report) {
    // Column 0 holds the symbol and column 1 the status; section keeps the text before the first
    // space, so a row IBM with status "updated 3 records" gives "IBM updated".
    QStringList rows;
    for (int row = 0; row < report.List()->topLevelItemCount(); ++row)
        rows.push_back(report.List()->topLevelItem(row)->text(0) + u' ' +
                       report.List()->topLevelItem(row)->text(1).section(u' ', 0, 0));
    return rows;
}

QString Artifact(const char* name) {
    // mkpath succeeds when the folder already exists. TESSALY_ARTIFACTS_DIR has to be a string
    // literal, since it is pasted beside "/" at compile time; the screenshots saved there can be
    // looked at after a run.
    QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
    return QStringLiteral(TESSALY_ARTIFACTS_DIR "/") + QString::fromUtf8(name);
}

} // namespace

class DownloadCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No LastDirectory is set, so nothing is listed or selected, which is why Download starts
    // disabled while Report is enabled. The & in menu text marks the mnemonic letter.
    void ToolbarAndMenusCarryTheCommands() {
        TempFolder settings;
        QSettingsProfile profile(QString::fromStdString((settings / "Tessaly.conf").string()));
        test::ScriptedMessageBoxes messages;
        MainWindow frame(profile, messages, false);
        QAction* download = frame.Action(MainWindow::Command::Download);
        QAction* report = frame.Action(MainWindow::Command::Report);
        QCOMPARE(download->text(), u"&Download..."_s);
        QCOMPARE(download->statusTip(), u"Download historic security data"_s);
        QCOMPARE(download->iconText(), u"Download"_s);
        QCOMPARE(report->text(), u"Last Download &Report"_s);
        QCOMPARE(report->toolTip(), u"Last Download Report"_s);
        QCOMPARE(report->statusTip(), u"View last download report"_s);
        QCOMPARE(report->iconText(), u"Report"_s);
        QVERIFY(!download->isEnabled());
        QVERIFY(report->isEnabled());
        const QList<QAction*> buttons = frame.findChild<QToolBar*>(u"toolBar"_s)->actions();
        // Five buttons are required before indexing from the end; the toolbar must end with
        // Delete, a separator, Report, Download and Update Library in that order.
        QVERIFY(buttons.size() >= 5);
        QCOMPARE(buttons[buttons.size() - 1], frame.Action(MainWindow::Command::UpdateLibrary));
        QCOMPARE(buttons[buttons.size() - 2], download);
        QCOMPARE(buttons[buttons.size() - 3], report);
        QVERIFY(buttons[buttons.size() - 4]->isSeparator());
        QCOMPARE(buttons[buttons.size() - 5], frame.Action(MainWindow::Command::Delete));
    }

    // Tools > Download over two selected rows: the dialog shows " MSFT IBM", Get quotes downloads
    // both from the quote server, the report opens with the last security first, the list rows show
    // the new last dates, and View > Last Download Report shows the same report again.
    void DownloadFromTheMainWindow() {
        FakeQuoteServer server;
        QVERIFY(server.Start());
        const std::chrono::year_month_day today = Today();
        server.LoadBuiltInFixtures(today);
        TempFolder data;
        // Both files stop at 4-Jan-07, so a download that worked must move each security's last
        // date past it.
        const std::string old = "Date,Open,High,Low,Close,Volume,Adj. Close*\n"
                                "2-Jan-07,1,1,1,1,1,1\n3-Jan-07,1,1,1,1,1,1\n4-Jan-07,1,1,1,1,1,1\n";
        data.Write("MSFT.csv", old);
        data.Write("IBM.csv", old);
        TempFolder settings;
        QSettingsProfile profile(QString::fromStdString((settings / "Tessaly.conf").string()));
        profile.WriteString("CurrentOption", "LastDirectory", data.Path().string() + "/");
        // All three hosts in Endpoints point at the local server.
        for (const char* host : {"HistoricalHost", "QuoteHost", "CurrencyHost"})
            profile.WriteString("Endpoints", host, server.BaseUrl());
        // UserDataFolder is not a temporary folder, so an earlier run's report is removed; the
        // exists check after the download then proves this run wrote it.
        std::filesystem::remove(UserDataFolder() / "report.txt");

        test::ScriptedMessageBoxes messages;
        MainWindow frame(profile, messages, true);
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.List().Model().rowCount(), 2);
        // Symbol column descending: MSFT above IBM.
        Q_EMIT frame.List().header()->sectionClicked(0);
        Q_EMIT frame.List().header()->sectionClicked(0);
        QCOMPARE(frame.List().Model().Row(0).symbol, std::string("MSFT"));
        frame.Action(MainWindow::Command::SelectAll)->trigger();
        QVERIFY(frame.Action(MainWindow::Command::Download)->isEnabled());

        SymbolList shownSymbols;
        QStringList rows;
        // Both handlers are registered before the command runs. The dialog lists the selection in
        // display order, MSFT then IBM, and the click on Get quotes starts the download.
        WhenModalOpens<DownloadDialog>([&](DownloadDialog& dialog) {
            shownSymbols = dialog.Symbols();
            QTest::mouseClick(dialog.GetQuotesButton(), Qt::LeftButton);
        });
        WhenModalOpens<DownloadReportDialog>(
            [&](DownloadReportDialog& report) {
                rows = ReportRows(report);
                report.grab().save(Artifact("report-after-download.png"));
                report.accept();
            },
            nullptr, 3000); // the report follows the whole download
        frame.Action(MainWindow::Command::Download)->trigger();
        QCOMPARE(shownSymbols, (SymbolList{"MSFT", "IBM"}));
        // messages.asked stays empty only if no message box came up; otherwise its first question
        // is printed with the failure.
        QVERIFY2(messages.asked.empty(), messages.asked.empty() ? "" : messages.asked.front().c_str());
        // The report puts the last security downloaded first, so IBM precedes MSFT.
        QCOMPARE(rows, (QStringList{u"IBM updated"_s, u"MSFT updated"_s}));
        QVERIFY(std::filesystem::exists(UserDataFolder() / "report.txt"));
        QCOMPARE(frame.List().Model().rowCount(), 2);
        // Each row was refreshed from its rewritten file, so neither still ends on 4-Jan-07.
        for (int row = 0; row < 2; ++row)
            QVERIFY(frame.List().Model().Row(row).lastDate.text != "4-Jan-07");
        QVERIFY(frame.grab().save(Artifact("mainwindow-after-download.png")));

        QStringList again;
        WhenModalOpens<DownloadReportDialog>([&](DownloadReportDialog& report) {
            again = ReportRows(report);
            report.accept();
        });
        // The report command reads the saved report back and must list the same rows as the one
        // shown after the download.
        frame.Action(MainWindow::Command::Report)->trigger();
        QCOMPARE(again, rows);
        QVERIFY(messages.asked.empty());
        // The window showed this run's report, so the next start does not show it again.
        QVERIFY(ShowUnseenReport(&frame, profile, UserDataFolder() / "report.txt") == nullptr);
    }

    // A report written while the window was closed (a scheduled update) opens at start beside the
    // window, once; a newer run's report opens again at the next start.
    void UnseenReportOpensOnceAtStart() {
        // A fresh settings file has no record of a seen report, and both report files are removed,
        // so the first call finds nothing to show.
        TempFolder settings;
        QSettingsProfile profile(QString::fromStdString((settings / "Tessaly.conf").string()));
        const std::filesystem::path report = UserDataFolder() / "report.txt";
        std::filesystem::remove(report);
        std::filesystem::remove(UserDataFolder() / "report-details.tsv");
        test::ScriptedMessageBoxes messages;
        MainWindow frame(profile, messages, true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(ShowUnseenReport(&frame, profile, report) == nullptr);

        std::filesystem::create_directories(UserDataFolder());
        // One updated, one invalid symbol and one failed security give the summary a figure of one
        // for each of those kinds and zero for no new data.
        RunReport run;
        QVERIFY(run.Create(UserDataFolder()));
        run.Write({.symbol = "MSFT", .kind = OutcomeKind::Updated, .records = 3, .source = "csv"});
        run.Write({.symbol = "XYZQ", .kind = OutcomeKind::InvalidSymbol, .source = "csv"});
        run.Write({.symbol = "IBM",
                   .kind = OutcomeKind::Failed,
                   .error = SourceError{.kind = SourceErrorKind::Network, .detail = "connection refused"}});
        QVERIFY(run.Publish());
        // The report opens beside the window without blocking: it is visible, not modal, and no
        // modal widget is active.
        QPointer<DownloadReportDialog> shown = ShowUnseenReport(&frame, profile, report);
        QVERIFY(shown != nullptr);
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(shown->Summary()->text(), u"1 updated, 0 no new data, 1 invalid symbol, 1 failed"_s);
        QVERIFY(shown->grab().save(Artifact("report-at-start.png")));
        // The Close button is found by its text. The QPointer turns null once the dialog is
        // deleted, and QTRY_VERIFY waits for that, so closing it deletes it.
        const auto buttons = shown->findChildren<QPushButton*>();
        const auto close = std::find_if(buttons.begin(), buttons.end(), [](const QPushButton* button) {
            return button->text() == u"Close"_s;
        });
        QVERIFY(close != buttons.end());
        QTest::mouseClick(*close, Qt::LeftButton);
        QTRY_VERIFY(shown.isNull());

        // Once closed, the same run counts as seen. Moving the details file's modification time 5
        // seconds forward makes it look like a newer run, which is shown again.
        QVERIFY(ShowUnseenReport(&frame, profile, report) == nullptr);
        const auto details = UserDataFolder() / "report-details.tsv";
        std::filesystem::last_write_time(details,
                                         std::filesystem::last_write_time(details) + std::chrono::seconds(5));
        shown = ShowUnseenReport(&frame, profile, report);
        QVERIFY(shown != nullptr);
        shown->close();
    }

    // View > Last Download Report opens with the size the user last gave it.
    void ReportKeepsItsSize() {
        TempFolder settings;
        QSettingsProfile profile(QString::fromStdString((settings / "Tessaly.conf").string()));
        test::ScriptedMessageBoxes messages;
        MainWindow frame(profile, messages, true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QSize given;
        WhenModalOpens<DownloadReportDialog>([&](DownloadReportDialog& report) {
            // Odd amounts, unlikely to match a default size, so reopening at exactly this size
            // shows the size was kept.
            report.resize(report.width() + 61, report.height() + 37);
            given = report.size();
            report.accept();
        });
        frame.Action(MainWindow::Command::Report)->trigger();
        QSize reopened;
        WhenModalOpens<DownloadReportDialog>([&](DownloadReportDialog& report) {
            reopened = report.size();
            report.reject();
        });
        frame.Action(MainWindow::Command::Report)->trigger();
        // A default QSize is invalid, so isValid proves the first handler ran before the sizes are
        // compared.
        QVERIFY(given.isValid());
        QCOMPARE(reopened, given);
    }

    // A download refreshes the row of the file it wrote; msft.csv beside MSFT.csv is another
    // security and keeps its row.
    void DownloadKeepsTheRowOfAFileDifferingInCase() {
        FakeQuoteServer server;
        QVERIFY(server.Start());
        server.LoadBuiltInFixtures(Today());
        TempFolder data;
        const std::string old = "Date,Open,High,Low,Close,Volume,Adj. Close*\n4-Jan-07,1,1,1,1,1,1\n";
        // MSFT.csv and msft.csv can only sit side by side on a case-sensitive file system; both
        // start with one record on 4-Jan-07.
        data.Write("MSFT.csv", old);
        data.Write("msft.csv", old);
        TempFolder settings;
        QSettingsProfile profile(QString::fromStdString((settings / "Tessaly.conf").string()));
        profile.WriteString("CurrentOption", "LastDirectory", data.Path().string() + "/");
        for (const char* host : {"HistoricalHost", "QuoteHost", "CurrencyHost"})
            profile.WriteString("Endpoints", host, server.BaseUrl());
        test::ScriptedMessageBoxes messages;
        MainWindow frame(profile, messages, true);
        QTRY_COMPARE(frame.List().Model().rowCount(), 2);
        // Only the upper-case file's row is selected; RowOfFile finds a row by its exact file
        // name.
        const int upper = frame.List().Model().RowOfFile("MSFT.csv");
        frame.List().selectionModel()->select(frame.List().Model().index(upper, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        int rowsAfter = 0;
        WhenModalOpens<DownloadDialog>(
            [](DownloadDialog& dialog) { QTest::mouseClick(dialog.GetQuotesButton(), Qt::LeftButton); });
        WhenModalOpens<DownloadReportDialog>(
            [&](DownloadReportDialog& report) {
                // Counted while the report is open, after the download has refreshed the list: two
                // rows means the count did not change.
                rowsAfter = frame.List().Model().rowCount();
                report.accept();
            },
            nullptr, 3000);
        frame.Action(MainWindow::Command::Download)->trigger();
        QCOMPARE(rowsAfter, 2);
        // Rows are looked up again by file name, since the refresh may have reordered them; the
        // lower-case file keeps 4-Jan-07 while the downloaded one moved past it.
        const int lower = frame.List().Model().RowOfFile("msft.csv");
        QVERIFY(lower >= 0);
        QCOMPARE(frame.List().Model().Row(lower).lastDate.text, std::string("4-Jan-07"));
        QVERIFY(frame.List().Model().Row(frame.List().Model().RowOfFile("MSFT.csv")).lastDate.text !=
                "4-Jan-07");
    }
};

// QTEST_MAIN gives this test its own main and QApplication; the moc file is needed for the
// Q_OBJECT class defined here.
QTEST_MAIN(DownloadCommandsTest)
#include "downloadcommands_test.moc"
