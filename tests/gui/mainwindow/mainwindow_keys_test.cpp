// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "gui/help/helpviewer.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/pricechart.h"
#include "gui/library/securitylistview.h"
#include "gui/library/symbolfilterbox.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/tasks/backgroundtask.h"
#include "settings/qsettingsprofile.h"
#include "support/datafiletext.h"
#include "support/foldertext.h"
#include "support/scriptedmessageboxes.h"
#include "support/shownwindow.h"
#include "support/tempfolder.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

using namespace tessaly;
using tessaly::test::Folder;
using tessaly::test::OneRecordDataFile;
using tessaly::test::ScriptedMessageBoxes;
using tessaly::test::ShownWindow;
using tessaly::test::TempFolder;

namespace {

// The page the help viewer was last asked to show, or empty while no viewer is open.
QString ShownHelpPage() {
    // Walks every top-level widget and returns the page of the first visible HelpViewer it meets;
    // a viewer that exists but is hidden is skipped, so a closed viewer never counts as shown.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<HelpViewer*>(window); viewer && viewer->isVisible())
            return viewer->Page().fileName();
    }
    // With no visible viewer the result is empty, so a comparison against a page name such as
    // mainwindow.htm fails instead of passing by accident.
    return {};
}

// Closes every HelpViewer among the top-level widgets, shown or not, so the next ShownHelpPage
// call finds only a viewer that a later F1 opened.
void CloseHelp() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<HelpViewer*>(window))
            window->close();
    }
}

// Reads the symbol of each model row in model order, which is the order the list shows; after two
// clicks on the symbol header the result is MSFT, IBM, AMS.
QStringList Symbols(SecurityListView& list) {
    QStringList symbols;
    for (int row = 0; row < list.Model().rowCount(); ++row)
        symbols << QString::fromStdString(list.Model().Row(row).symbol);
    return symbols;
}

} // namespace

// Drives the main window through its keys and shortcuts, and checks what a closed window leaves in
// its settings file for the next one to read.
class MainWindowKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test: the list starts with exactly three one-record securities, IBM, MSFT
    // and AMS, and cleanup removes them again afterwards.
    void init() {
        for (const char* name : {"IBM.csv", "MSFT.csv", "AMS.csv"})
            data_.Write(name, OneRecordDataFile("5-Jan-05"));
    }

    // Ctrl+F goes to the filter box, typing filters the list, Escape empties the box and gives
    // the keyboard back to the list.
    void CtrlFFiltersAndEscapeClears() {
        // With no answers scripted, whenNoneLeft is the answer each message box gets; the settings
        // file lives in settings_, so a second window in the same test reads what the first one
        // wrote.
        ShownWindow window(data_.Path(),
                           {.file = settings_ / "Tessaly.conf", .whenNoneLeft = MessageAnswer::Yes});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 3);
        SymbolFilterBox& box = window.frame->FilterBox();
        QVERIFY(!box.accessibleName().isEmpty());
        // The shortcut is sent to the frame, not to the box, so this shows that Ctrl+F works from
        // anywhere in the window.
        QTest::keyClick(window.frame.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(box.hasFocus());
        QTest::keyClicks(&box, u"ms"_s);
        QCOMPARE(window.List().Filter(), u"ms"_s);
        // The filter hides rows rather than removing them: rowCount stays 3, and of IBM, MSFT and
        // AMS only MSFT and AMS contain "ms" in any case, so 2 rows stay visible.
        int shown = 0;
        for (int row = 0; row < window.List().Model().rowCount(); ++row)
            shown += window.Report()->isRowHidden(row, {}) ? 0 : 1;
        QCOMPARE(shown, 2);
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(box.text().isEmpty());
        QVERIFY(window.List().Filter().isEmpty());
        // The focus moves back to the list only after the key event is done, hence the retrying
        // check.
        QTRY_VERIFY(window.Report()->hasFocus());
    }

    // F5 reads the folder anew at once, without waiting for the watcher; the command tells what
    // it does in the status bar.
    void F5ReadsTheFolderAnew() {
        ShownWindow window(data_.Path(),
                           {.file = settings_ / "Tessaly.conf", .whenNoneLeft = MessageAnswer::Yes});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 3);
        QAction* refresh = window.frame->Action(MainWindow::Command::Refresh);
        QCOMPARE(refresh->shortcut(), QKeySequence(Qt::Key_F5));
        QVERIFY(!refresh->statusTip().isEmpty());
        // The new file is written after the first listing has ended; F5 must start a new listing
        // at once, before any watcher could notice the file, and the count reaches 4 when that
        // listing ends.
        data_.Write("NEW.csv", OneRecordDataFile("6-Jan-05"));
        QTest::keyClick(window.frame.get(), Qt::Key_F5);
        QVERIFY(window.List().IsListing());
        QTRY_COMPARE(window.List().Model().rowCount(), 4);
        QVERIFY(Symbols(window.List()).contains(u"NEW"_s));
    }

    // Enter opens the selected security; the window title names it until the list comes back.
    void TitleNamesTheSecurityShown() {
        ShownWindow window(data_.Path(),
                           {.file = settings_ / "Tessaly.conf", .whenNoneLeft = MessageAnswer::Yes});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 3);
        const QString folderTitle = window.frame->windowTitle();
        // The row is found by its symbol, because which row holds MSFT depends on the sort order.
        const int msft = static_cast<int>(Symbols(window.List()).indexOf(u"MSFT"_s));
        QTreeView* report = window.Report();
        QTest::mouseClick(report->viewport(), Qt::LeftButton, {},
                          report->visualRect(report->model()->index(msft, 0)).center());
        QTest::keyClick(report, Qt::Key_Return);
        QVERIFY(window.List().IsDataDisplayMode());
        // The folder title is the folder's last path part, an em dash and Tessaly; an open
        // security puts its symbol and another em dash in front of it.
        QCOMPARE(folderTitle,
                 QString::fromStdString(data_.Path().filename().string()) + u" \u2014 Tessaly"_s);
        QCOMPARE(window.frame->windowTitle(), u"MSFT \u2014 "_s + folderTitle);
        QVERIFY(!window.frame->FilterBox().isVisible());
        window.List().SwitchDisplayMode();
        QCOMPARE(window.frame->windowTitle(), folderTitle);
        QVERIFY(window.frame->FilterBox().isVisible());
    }

    // F1 opens the help page of the pane in use: the main window's for the tree and the list, the
    // chart's once the chart of an open security has the keyboard.
    void F1OpensTheHelpOfThePaneInUse() {
        ShownWindow window(data_.Path(),
                           {.file = settings_ / "Tessaly.conf", .whenNoneLeft = MessageAnswer::Yes});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 3);
        // The key goes to the tree here and to the list below; both must give the main window's
        // page.
        QTest::keyClick(&window.frame->Tree(), Qt::Key_F1);
        QCOMPARE(ShownHelpPage(), u"mainwindow.htm"_s);
        CloseHelp();

        QTreeView* report = window.Report();
        QTest::mouseClick(report->viewport(), Qt::LeftButton, {},
                          report->visualRect(report->model()->index(0, 0)).center());
        QTest::keyClick(report, Qt::Key_F1);
        QCOMPARE(ShownHelpPage(), u"mainwindow.htm"_s);
        CloseHelp();
        QTest::keyClick(report, Qt::Key_Return);
        QVERIFY(window.List().IsDataDisplayMode());
        auto* chart = window.frame->findChild<PriceChart*>();
        QVERIFY(chart && chart->isVisible());
        // A click inside the plot rectangle gives the chart the keyboard, and only then does F1
        // pick chart.htm.
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->PlotRect().center());
        QTRY_VERIFY(chart->hasFocus());
        QTest::keyClick(chart, Qt::Key_F1);
        QCOMPARE(ShownHelpPage(), u"chart.htm"_s);
        CloseHelp();
    }

    // Ctrl+Q closes the window at once, unasked, when no work runs; while work runs it asks, and No
    // keeps the window.
    void CtrlQExitsAtOnceUnlessWorkRuns() {
        ShownWindow window(data_.Path(),
                           {.file = settings_ / "Tessaly.conf", .whenNoneLeft = MessageAnswer::No});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QCOMPARE(window.frame->Action(MainWindow::Command::Exit)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Q));
        // The task loops, checking every 10 ms, until it is cancelled, so it stays running until
        // Stop is called.
        BackgroundTask download;
        download.SetWorkName(u"A download"_s);
        download.Start([](TaskContext& context) {
            while (!context.Cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        // No answer is scripted, so whenNoneLeft answers No to the question and the window must
        // stay open.
        QTest::keyClick(window.frame.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(window.messages.asked,
                 std::vector<std::string>{"A download is still running. Stop it and exit Tessaly?"});
        QVERIFY(window.frame->isVisible());
        // Once the work has stopped, the second Ctrl+Q must close the window without asking again,
        // so the number of questions asked stays at one.
        download.Stop();

        QTest::keyClick(window.frame.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(window.messages.asked.size(), std::size_t{1});
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!window.frame->isVisible());
        // The exit stores the folder that was listed as LastDirectory in the settings file.
        QCOMPARE(QString::fromStdString(window.profile.GetString("CurrentOption", "LastDirectory", "")),
                 Folder(data_.Path()));
    }

    // The order of the list is kept at a confirmed exit and the next window lists in it.
    void TheSortIsRemembered() {
        const std::filesystem::path settingsFile = settings_ / "Tessaly.conf";
        {
            ShownWindow window(data_.Path(), {.file = settingsFile, .whenNoneLeft = MessageAnswer::Yes});
            QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
            QTRY_COMPARE(window.List().Model().rowCount(), 3);
            QHeaderView* header = window.List().header();
            // The point is 10 pixels into the first section, halfway down the header; the two
            // clicks leave the list descending, which the second window's sort indicator must show
            // as well.
            const QPoint symbol(header->sectionViewportPosition(0) + 10, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, symbol);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, symbol);
            QCOMPARE(Symbols(window.List()), (QStringList{u"MSFT"_s, u"IBM"_s, u"AMS"_s}));
            // Closing inside the scope is the confirmed exit that stores the sort; the scope's end
            // destroys the first window before the second one opens on the same settings file.
            window.frame->close();
        }
        ShownWindow again(data_.Path(), {.file = settingsFile, .whenNoneLeft = MessageAnswer::Yes});
        QTRY_COMPARE(again.List().Model().rowCount(), 3);
        QCOMPARE(Symbols(again.List()), (QStringList{u"MSFT"_s, u"IBM"_s, u"AMS"_s}));
        QVERIFY(again.List().header()->isSortIndicatorShown());
        QCOMPARE(again.List().header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // The chart's range and toggles are kept as they change; the next window's chart opens with them.
    void ChartRangeAndTogglesAreRemembered() {
        // Four hundred consecutive days from 3 January 2005 give more than a year of history, so
        // both the default one-year range and the three-month range have records to show.
        std::string history = "Date,Open,High,Low,Close,Volume";
        std::chrono::year_month_day date = std::chrono::year(2005) / 1 / 3;
        for (int day = 0; day < 400; ++day, date = NextDay(date))
            history += "\n" + StoredText(date) + ",10,12,9,11,1000";
        data_.Write("LONG.csv", history + "\n");
        const std::filesystem::path settingsFile = settings_ / "Tessaly.conf";
        // Four rows are expected, because LONG.csv is added to the three files that init writes.
        const auto openLong = [](ShownWindow& window) {
            QTRY_COMPARE(window.List().Model().rowCount(), 4);
            window.ClickRow(static_cast<int>(Symbols(window.List()).indexOf(u"LONG"_s)));
            QTest::keyClick(window.Report(), Qt::Key_Return);
        };
        const QStringList toggles{u"Log scale"_s, u"Averages"_s, u"Close line"_s};
        {
            ShownWindow window(data_.Path(), {.file = settingsFile, .whenNoneLeft = MessageAnswer::Yes});
            QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
            openLong(window);
            PriceChart* chart = window.List().Chart();
            QVERIFY(window.List().IsDataDisplayMode());
            QVERIFY(chart->ShownPeriod() == ChartPeriod::OneYear);
            // Clicks 3M, then each toggle; every button must be enabled and unchecked before its
            // click and checked after it, so each click is a change that gets stored.
            for (const QString& name : QStringList{u"3M"_s} + toggles) {
                QToolButton* button = nullptr;
                for (QToolButton* candidate : chart->findChildren<QToolButton*>())
                    if (candidate->accessibleName() == name)
                        button = candidate;
                QVERIFY2(button && button->isEnabled() && !button->isChecked(), qPrintable(name));
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                QVERIFY2(button->isChecked(), qPrintable(name));
            }
        }
        ShownWindow again(data_.Path(), {.file = settingsFile, .whenNoneLeft = MessageAnswer::Yes});
        QVERIFY(QTest::qWaitForWindowExposed(again.frame.get()));
        openLong(again);
        PriceChart* chart = again.List().Chart();
        QVERIFY(again.List().IsDataDisplayMode());
        QVERIFY(chart->ShownPeriod() == ChartPeriod::ThreeMonths);
        QVERIFY(chart->IsLogScale());
        QVERIFY(chart->AveragesShown());
        QVERIFY(chart->IsLineMode());
        // Only the toggles, found by accessible name, and the button whose text is 3M may come
        // back checked; every other button must start unchecked.
        for (QToolButton* button : chart->findChildren<QToolButton*>())
            QCOMPARE(button->isChecked(),
                     toggles.contains(button->accessibleName()) || button->text() == u"3M"_s);
    }

    // Escape on the records of an open security leads back to the list, the security selected.
    void EscapeLeadsBackToTheList() {
        ShownWindow window(data_.Path(),
                           {.file = settings_ / "Tessaly.conf", .whenNoneLeft = MessageAnswer::Yes});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 3);
        const int msft = static_cast<int>(Symbols(window.List()).indexOf(u"MSFT"_s));
        window.ClickRow(msft);
        QTest::keyClick(window.Report(), Qt::Key_Return);
        QVERIFY(window.List().IsDataDisplayMode());
        // Opening a security moves the focus to its records only after the event is done, and
        // Escape has to reach that view.
        QTRY_VERIFY(window.List().DataView()->hasFocus());
        QTest::keyClick(window.List().DataView(), Qt::Key_Escape);
        QVERIFY(!window.List().IsDataDisplayMode());
        QCOMPARE(window.List().SelectedSymbols(), std::vector<std::string>{"MSFT"});
        QTRY_VERIFY(window.Report()->hasFocus());
    }

    // Empties the two folders but keeps the folders themselves, because the TempFolder members
    // last as long as the test object, across all its tests.
    void cleanup() {
        for (const auto& entry : std::filesystem::directory_iterator(data_.Path()))
            std::filesystem::remove_all(entry.path());
        for (const auto& entry : std::filesystem::directory_iterator(settings_.Path()))
            std::filesystem::remove_all(entry.path());
    }

private:
    // The folder every window lists, filled by init.
    TempFolder data_;
    // Holds Tessaly.conf, which is shared by the windows within one test and emptied after each
    // test.
    TempFolder settings_;
};

// Creates the application and runs each private slot as a test, with init before it and cleanup
// after it.
QTEST_MAIN(MainWindowKeysTest)
#include "mainwindow_keys_test.moc"
