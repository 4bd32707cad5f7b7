// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/datafile/securityrow.h"
#include "core/engine/reportdetails.h"
#include "gui/dialogs/downloadreportdialog.h"
#include "gui/dialogs/folderlistedit.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/dialogs/settingsdialog.h"
#include "gui/library/libraryfolders.h"
#include "gui/library/pricechart.h"
#include "support/fakequoteserver.h"
#include "support/modaldialogs.h"
#include "support/shownwindow.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace Qt::StringLiterals;
using namespace tessaly;
using tessaly::test::FakeQuoteServer;
using tessaly::test::ShownWindow;
using tessaly::test::TempFolder;
using tessaly::test::WhenModalOpens;

namespace {

// Qt tests of the main window's library update, run end to end against a local fake quote server.
// Library builds a temporary tree with two daily files and one weekly file, starts the server with
// its built-in fixtures, and UseServer points a window's profile at it. Each test opens a
// ShownWindow over a folder and arms a WhenModalOpens handler that copies the download report's
// rows through ReportRows and accepts it. Only then does it start the update, by button, Ctrl+U,
// tree menu or F5, so the handler is in place when the report opens. It then checks the rows, the
// server's requests through HistoryRequests and the files' last dates through LastDate.
constexpr const char* kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*\n";

std::string DailyFile() {
    // Three daily bars ending 4-Jan-07; the tests read a last date still equal to "4-Jan-07" as a
    // file the update did not rewrite.
    return std::string(kHeader) + "2-Jan-07,1,1,1,1,1,1\n3-Jan-07,1,1,1,1,1,1\n4-Jan-07,1,1,1,1,1,1\n";
}

// Twelve weeks of 2007, each bar dated by its Monday.
std::string WeeklyFile() {
    // Every bar's prices are 1 and only the date changes, so the file differs from DailyFile only
    // in its periodicity.
    std::string text = kHeader;
    for (int week = 0; week < 12; ++week) {
        // Week 0 is 1 Jan 2007 and week 11 adds 77 days, giving 19 Mar 2007.
        const auto day = std::chrono::sys_days{std::chrono::year{2007} / 1 / 1} + std::chrono::days{7 * week};
        const std::chrono::year_month_day date{day};
        // The day is written without a leading zero and the year is fixed as "07", e.g.
        // "8-Jan-07"; MonthName is given the month number, 1 to 12.
        text += std::to_string(static_cast<unsigned>(date.day())) + "-" +
                std::string(MonthName(static_cast<unsigned>(date.month()))) + "-07,1,1,1,1,1,1\n";
    }
    return text;
}

// Each row of the report as its symbol and the first word of its status, in name order.
QStringList ReportRows(const DownloadReportDialog& report) {
    // Column 0 holds the symbol and column 1 the status; keeping only the status's first word
    // turns "not reached" into "not".
    QStringList rows;
    for (int row = 0; row < report.List()->topLevelItemCount(); ++row)
        rows.push_back(report.List()->topLevelItem(row)->text(0) + u' ' +
                       report.List()->topLevelItem(row)->text(1).section(u' ', 0, 0));
    // Sorting makes the comparison independent of the order the report lists its rows in.
    rows.sort();
    return rows;
}

std::string LastDate(const std::filesystem::path& file) {
    const auto row = ReadSecurityRow(file);
    // An empty string stands for a file whose row cannot be read.
    return row ? row->lastDate.text : std::string();
}

// A library of three folders: MSFT daily at the top, IBM daily in Tech and MSFT weekly in Tech/Weekly.
class Library {
public:
    // The nested folders are made first, then the three files are written into them.
    Library() {
        std::filesystem::create_directories(data / "Tech" / "Weekly");
        data.Write("MSFT.csv", DailyFile());
        data.Write("Tech/IBM.csv", DailyFile());
        data.Write("Tech/Weekly/MSFT.csv", WeeklyFile());
        // Each test QVERIFYs started before relying on the server.
        started = server.Start();
        server.LoadBuiltInFixtures(Today());
    }

    void UseServer(QSettingsProfile& profile) {
        // Historical, quote and currency requests are all sent to the fake server's base URL.
        for (const char* host : {"HistoricalHost", "QuoteHost", "CurrencyHost"})
            profile.WriteString("Endpoints", host, server.BaseUrl());
    }

    // The requests for the history of `symbol` with periodicity letter `letter`.
    int HistoryRequests(const std::string& symbol, char letter) const {
        // Requests gives every request target the server has received.
        const auto requests = server.Requests();
        return static_cast<int>(
            std::count_if(requests.begin(), requests.end(), [&](const std::string& target) {
                // The "&" after the symbol keeps "s=MSFT" from matching a longer symbol such as
                // "s=MSFTX"; a target with "s=IBM&" and "g=d" counts toward HistoryRequests("IBM",
                // 'd').
                return target.find("s=" + symbol + "&") != std::string::npos &&
                       target.find(std::string("g=") + letter) != std::string::npos;
            }));
    }

    FakeQuoteServer server;
    TempFolder data;
    bool started = false;
};

} // namespace

class LibraryUpdateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Update button brings every file of the folder and its subfolders up to date, the weekly
    // one as weekly, and one report names each by its folder.
    void UpdateButtonUpdatesNestedFolders() {
        Library library;
        QVERIFY(library.started);
        // An old report is removed so that the one read at the end comes from this run.
        std::filesystem::remove(UserDataFolder() / "report.txt");
        ShownWindow window(library.data.Path());
        library.UseServer(window.profile);
        // Only MSFT.csv lies directly in the library folder; the other two files sit in
        // subfolders.
        QTRY_COMPARE(window.List().Model().rowCount(), 1);
        QAction* update = window.frame->Action(MainWindow::Command::UpdateLibrary);
        QCOMPARE(update->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
        QVERIFY(update->isEnabled());
        auto* toolBar = window.frame->findChild<QToolBar*>(u"toolBar"_s);
        QWidget* button = toolBar->widgetForAction(update);
        QVERIFY(button);

        QStringList rows;
        bool reported = false;
        WhenModalOpens<DownloadReportDialog>(
            [&](DownloadReportDialog& report) {
                rows = ReportRows(report);
                report.accept();
            },
            &reported, 3000);
        // Clicking the toolbar button rather than triggering the action checks that the button is
        // wired to it.
        QTest::mouseClick(button, Qt::LeftButton);
        // Allows 30 seconds for all three files to be fetched.
        QTRY_VERIFY_WITH_TIMEOUT(reported, 30000);
        QCOMPARE(rows,
                 (QStringList{u"MSFT updated"_s, u"Tech/IBM updated"_s, u"Tech/Weekly/MSFT updated"_s}));
        // A successful update asks no message.
        QVERIFY(window.messages.asked.empty());
        // Each file is asked for with its own periodicity (IBM's adjusted prices ask twice).
        QVERIFY(library.HistoryRequests("MSFT", 'w') > 0);
        QVERIFY(library.HistoryRequests("IBM", 'd') > 0);
        // IBM is a daily file, so no weekly history may be requested for it.
        QCOMPARE(library.HistoryRequests("IBM", 'w'), 0);
        const auto weekly = ReadSecurityRow(library.data / "Tech/Weekly/MSFT.csv");
        QVERIFY(weekly && weekly->periodicity == Periodicity::Weekly);
        // Both daily files must have moved past their old last date.
        for (const char* file : {"MSFT.csv", "Tech/IBM.csv"})
            QVERIFY(LastDate(library.data / file) != "4-Jan-07");
        // The report the command line reads names the same places.
        std::vector<std::string> symbols;
        // report.txt is the file the command line reads; its symbols carry the same
        // folder-relative paths as the dialog's rows.
        for (const ReportDetail& detail : ReadReportDetails(UserDataFolder() / "report.txt"))
            symbols.push_back(detail.symbol);
        std::sort(symbols.begin(), symbols.end());
        QCOMPARE(symbols, (std::vector<std::string>{"MSFT", "Tech/IBM", "Tech/Weekly/MSFT"}));
        // The list shows the new last date of the file it lists.
        QTRY_VERIFY(window.List().Model().Row(0).lastDate.text != "4-Jan-07");
    }

    // Cancel in the progress window gives up the request under way: that security reads as
    // cancelled and those of the other folders as not reached, in the one report.
    void CancelEndsTheUpdateOfEveryFolder() {
        Library library;
        QVERIFY(library.started);
        // A five-minute delay keeps the timed-out MSFT request open well past any wait in this
        // test, so Cancel is sure to find it under way.
        library.server.SetTimeOutDelay(std::chrono::minutes(5));
        // Makes MSFT's historical request time out.
        library.server.SetTrouble(FakeQuoteServer::Request::Historical, "MSFT",
                                  {FakeQuoteServer::Trouble::Kind::TimeOut, 0, "", 1});
        ShownWindow window(library.data.Path());
        library.UseServer(window.profile);
        QTRY_COMPARE(window.List().Model().rowCount(), 1);
        QStringList rows;
        bool reported = false;
        WhenModalOpens<DownloadReportDialog>(
            [&](DownloadReportDialog& report) {
                rows = ReportRows(report);
                report.accept();
            },
            &reported, 3000);
        QTest::keyClick(window.frame.get(), Qt::Key_U, Qt::ControlModifier);
        // Waiting for the first request ensures the update has started before Cancel is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(!library.server.Requests().empty(), 30000);
        auto* progress = window.frame->findChild<ProgressWindow*>();
        QVERIFY(progress);
        // The command stays disabled while an update runs.
        QVERIFY(!window.frame->Action(MainWindow::Command::UpdateLibrary)->isEnabled());
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(reported, 30000);
        // Only the request under way reads as cancelled; the others, never started, read as not
        // reached.
        QCOMPARE(rows, (QStringList{u"MSFT cancelled"_s, u"Tech/IBM not"_s, u"Tech/Weekly/MSFT not"_s}));
        // IBM was never reached, so its file keeps its old last date.
        QCOMPARE(LastDate(library.data / "Tech/IBM.csv"), std::string("4-Jan-07"));
        QVERIFY(window.frame->Action(MainWindow::Command::UpdateLibrary)->isEnabled());
    }

    // With the quote server down, the update stops after the first few securities with one message
    // naming the server and the reason, and the report holds only the rows it tried.
    void UnreachableServerStopsTheUpdateWithOneMessage() {
        Library library;
        QVERIFY(library.started);
        // Four more daily files at the top give five rows in the list and seven securities in the
        // tree.
        for (const char* symbol : {"AAA", "BBB", "CCC", "DDD"})
            library.data.Write(std::string(symbol) + ".csv", DailyFile());
        // The port is read before Stop because the expected message quotes it.
        const int port = library.server.Port();
        ShownWindow window(library.data.Path());
        library.UseServer(window.profile);
        // The server stops after its URL is stored, so every request goes to a closed port.
        library.server.Stop();
        QTRY_COMPARE(window.List().Model().rowCount(), 5);
        QStringList rows;
        bool reported = false;
        WhenModalOpens<DownloadReportDialog>(
            [&](DownloadReportDialog& report) {
                rows = ReportRows(report);
                report.accept();
            },
            &reported, 3000);
        QTest::keyClick(window.frame.get(), Qt::Key_U, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(reported, 30000);
        // Three rows tried plus the "4 symbols not tried" of the message account for all seven
        // securities.
        QCOMPARE(rows.size(), 3);
        for (const QString& row : rows)
            QVERIFY2(row.endsWith(u" network:"_s), qPrintable(row));
        QCOMPARE(window.messages.asked,
                 (std::vector<std::string>{"cannot reach the quote server 127.0.0.1:" + std::to_string(port) +
                                           ": connection refused; 4 symbols not tried"}));
        // No data could arrive, so DDD keeps its old last date.
        QCOMPARE(LastDate(library.data / "DDD.csv"), std::string("4-Jan-07"));
    }

    // A folder tree without a data file says so instead of showing an empty report.
    void NothingToUpdateIsSaid() {
        TempFolder empty;
        // The tree has a subfolder but no data file anywhere.
        std::filesystem::create_directories(empty / "sub");
        std::filesystem::remove(UserDataFolder() / "report.txt");
        ShownWindow window(empty.Path());
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTest::keyClick(window.frame.get(), Qt::Key_U, Qt::ControlModifier);
        QTRY_COMPARE(window.messages.asked.size(), std::size_t(1));
        QVERIFY2(window.messages.asked.front().starts_with("There are no securities to update in "),
                 window.messages.asked.front().c_str());
        // No report file is written when there is nothing to update.
        QVERIFY(!std::filesystem::exists(UserDataFolder() / "report.txt"));
        QTRY_VERIFY(window.frame->Action(MainWindow::Command::UpdateLibrary)->isEnabled());
    }

    // "Update this folder" on a folder of the tree updates that folder and those below it alone.
    void TreeMenuUpdatesTheFolderUnderThePointer() {
        Library library;
        QVERIFY(library.started);
        // The window opens on Tech/Weekly, and the menu is then asked for on its parent Tech.
        ShownWindow window(library.data / "Tech" / "Weekly");
        library.UseServer(window.profile);
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        FolderTreeView& tree = window.frame->Tree();
        const QPoint tech = window.FolderPoint(library.data / "Tech");
        bool clicked = false;
        // The menu runs its own loop once shown, so this timer acts inside it: it clicks the
        // enabled "&Update this folder" item, or closes the menu so the test cannot hang.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() == u"&Update this folder"_s && action->isEnabled()) {
                    clicked = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return;
                }
            }
            menu->close();
        });
        bool reported = false;
        QStringList rows;
        WhenModalOpens<DownloadReportDialog>(
            [&](DownloadReportDialog& report) {
                rows = ReportRows(report);
                report.accept();
            },
            &reported, 3000);
        // QTest's right click does not deliver a QContextMenuEvent, so one is sent at the same
        // point.
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tech);
        QContextMenuEvent request(QContextMenuEvent::Mouse, tech, tree.viewport()->mapToGlobal(tech));
        QApplication::sendEvent(tree.viewport(), &request);
        // clicked is set inside the menu's loop, before sendEvent returns.
        QVERIFY(clicked);
        QTRY_VERIFY_WITH_TIMEOUT(reported, 30000);
        // Rows are named relative to the folder updated, Tech, so "IBM" and "Weekly/MSFT".
        QCOMPARE(rows, (QStringList{u"IBM updated"_s, u"Weekly/MSFT updated"_s}));
        // The file above Tech is left untouched.
        QCOMPARE(LastDate(library.data / "MSFT.csv"), std::string("4-Jan-07"));
    }

    // F5 on an open security brings it up to date and redraws its records, with no report to close.
    void F5UpdatesTheOpenSecurity() {
        Library library;
        QVERIFY(library.started);
        ShownWindow window(library.data.Path());
        library.UseServer(window.profile);
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 1);
        window.ClickRow(0);
        // Return on the selected row opens its records, the three bars of DailyFile.
        QTest::keyClick(window.Report(), Qt::Key_Return);
        QVERIFY(window.List().IsDataDisplayMode());
        QCOMPARE(window.List().DataModel().rowCount(), 3);
        for (MainWindow::Command command :
             {MainWindow::Command::Download, MainWindow::Command::Properties,
              MainWindow::Command::ConvertToAscii, MainWindow::Command::UpdateLibrary}) {
            // Enabled states are recomputed before each check because they change only when
            // UpdateCommands runs.
            window.frame->UpdateCommands();
            QVERIFY(window.frame->Action(command)->isEnabled());
        }
        QCOMPARE(window.frame->Action(MainWindow::Command::Refresh)->statusTip(),
                 u"Update the security shown from the quote server"_s);
        QTest::keyClick(window.List().DataView(), Qt::Key_F5);
        // More than three records means new bars were merged into the open file.
        QTRY_VERIFY_WITH_TIMEOUT(window.List().DataModel().rowCount() > 3, 30000);
        QVERIFY(window.List().IsDataDisplayMode());
        QVERIFY(window.messages.asked.empty());
        // Only the shown daily file is fetched, once; the weekly MSFT in Tech/Weekly is not asked
        // for daily history.
        QCOMPARE(library.HistoryRequests("MSFT", 'd'), 1);
        QVERIFY(window.frame->statusBar()->currentMessage().startsWith(u"MSFT: updated"_s));
    }

    // File > Open Folder (Ctrl+O) puts the folder picked in the tree as a root and keeps it.
    void OpenFolderAddsALibraryFolder() {
        TempFolder home;
        TempFolder library;
        std::filesystem::create_directories(library / "Funds");
        ShownWindow window(home.Path());
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        const QString picked = QString::fromStdString((library / "Funds").string());
        // Replacing the folder picker avoids a native dialog and returns the Funds folder as the
        // choice.
        window.frame->SetFolderPicker([&](QWidget*, const QString&, const QString&) { return picked; });
        QTest::keyClick(window.frame.get(), Qt::Key_O, Qt::ControlModifier);
        // The tree keys folders by path with a trailing slash.
        const QModelIndex root = window.frame->Tree().IndexOfFolder(picked + u"/"_s);
        QVERIFY(root.isValid());
        // A valid index with no parent is a top-level root of the tree.
        QVERIFY(!root.parent().isValid());
        QCOMPARE(window.frame->Tree().CurrentFolder(), picked + u"/"_s);
        // The new root is stored among the profile's library folders.
        QVERIFY(LoadLibraryFolders(window.profile).contains(picked));

        // Settings lists it; Remove and OK take it out of the settings and off the tree.
        bool listed = false;
        // The handler selects the exact entry, presses Remove, then OK, so the dialog's result is
        // applied.
        WhenModalOpens<SettingsDialog>([&](SettingsDialog& settings) {
            QListWidget* list = settings.LibraryFolderList()->List();
            const QList<QListWidgetItem*> items = list->findItems(picked, Qt::MatchExactly);
            listed = items.size() == 1;
            if (listed) {
                list->scrollToItem(items.front());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(items.front()).center());
                QTest::mouseClick(settings.LibraryFolderList()->RemoveButton(), Qt::LeftButton);
            }
            QTest::mouseClick(settings.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        window.frame->Action(MainWindow::Command::Settings)->trigger();
        QVERIFY(listed);
        // After OK the folder is gone from the stored list.
        QVERIFY(!LoadLibraryFolders(window.profile).contains(picked));
        // The root of the current folder stays until another folder is current.
        window.frame->Tree().RestoreLastFolder(QString::fromStdString(home.Path().string()));
        // Passes if the folder is no longer in the tree or appears only nested, not as a root.
        QTRY_VERIFY(!window.frame->Tree().IndexOfFolder(picked + u"/"_s).isValid() ||
                    window.frame->Tree().IndexOfFolder(picked + u"/"_s).parent().isValid());
    }
};

QTEST_MAIN(LibraryUpdateTest)
#include "libraryupdate_test.moc"
