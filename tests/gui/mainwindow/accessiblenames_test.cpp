// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "core/net/curlsession.h"
#include "gui/dialogs/aboutdialog.h"
#include "gui/dialogs/asciiconversiondialog.h"
#include "gui/dialogs/asciioptionsdialog.h"
#include "gui/dialogs/conversionsummarydialog.h"
#include "gui/dialogs/downloaddialog.h"
#include "gui/dialogs/downloadreportdialog.h"
#include "gui/dialogs/metastockconversiondialog.h"
#include "gui/dialogs/metastockfolderdialog.h"
#include "gui/dialogs/newfolderdialog.h"
#include "gui/dialogs/newsecuritydialog.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/dialogs/saveoptiondialog.h"
#include "gui/dialogs/securitypropertiesdialog.h"
#include "gui/dialogs/settingsdialog.h"
#include "gui/dialogs/symbollistsdialog.h"
#include "gui/dialogs/updatecheckdialog.h"
#include "gui/help/helpviewer.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/pricechart.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"
#include "support/accessiblenames.h"
#include "support/datafiletext.h"
#include "support/fakemakerserver.h"
#include "support/foldertext.h"
#include "support/modaldialogs.h"
#include "support/scriptedmessageboxes.h"
#include "support/symbolfixture.h"
#include "support/tempfolder.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

using namespace tessaly;
using namespace tessaly::test;

namespace {

// A shown main window on settings of its own, opened on a small library folder with every
// security selected; message boxes answer Cancel.
struct Library {
    // Members build in declaration order, so settings exists before profile reads its path, and
    // frame, declared last, is destroyed first, before the profile, message boxes and folders it
    // was given. IBM gets two records and MSFT one, Funds gives the tree a subfolder, and
    // LastDirectory makes the window open on the data folder.
    Library()
        : profile(QString::fromStdString((settings.Path() / "Tessaly.conf").string())) {
        data.Write("IBM.csv", OneRecordDataFile("5-Jan-05") + "6-Jan-05,1,2,0.5,1.6,200\n");
        data.Write("MSFT.csv", OneRecordDataFile("5-Jan-05"));
        std::filesystem::create_directory(data.Path() / "Funds");
        profile.WriteString("CurrentOption", "LastDirectory", Folder(data.Path()).toStdString());
        frame = std::make_unique<MainWindow>(profile, messages, true);
        frame->resize(900, 600);
        frame->show();
    }
    // The list page now shown; qobject_cast gives null when that page is not a tree view.
    QTreeView* Report() { return qobject_cast<QTreeView*>(frame->List().currentWidget()); }

    TempFolder data;
    TempFolder settings;
    QSettingsProfile profile;
    ScriptedMessageBoxes messages{MessageAnswer::Cancel};
    std::unique_ptr<MainWindow> frame;
};

// The unnamed controls of the dialog of type T that `command` opens modally, which is then
// cancelled; a dialog that never opens is reported as such.
template <typename T>
QStringList UnnamedInModal(Library& library, MainWindow::Command command) {
    // The entry stays only if the callback never runs, so a dialog that fails to open gives a
    // non-empty result. It is shared so the callback's copy and this function read the same list.
    auto unnamed = std::make_shared<QStringList>(QStringList{u"the dialog did not open"_s});
    WhenModalOpens<T>([unnamed](T& dialog) {
        *unnamed = UnnamedControls(dialog);
        dialog.reject();
    });
    // A disabled QAction ignores trigger(), so the commands are first brought up to date with the
    // selection; trigger() then runs the modal dialog, which the callback's reject ends before the
    // result is read.
    library.frame->UpdateCommands();
    library.frame->Action(command)->trigger();
    return *unnamed;
}

// Opens the selected security with Enter, so the records and the chart are up.
QStringList UnnamedWithSecurityOpen(Library& library) {
    QTreeView* report = library.Report();
    // The click makes the first row current and gives the list focus, so the Return that follows
    // goes to it.
    QTest::mouseClick(report->viewport(), Qt::LeftButton, {},
                      report->visualRect(report->model()->index(0, 0)).center());
    QTest::keyClick(report, Qt::Key_Return);
    auto* chart = library.frame->findChild<PriceChart*>();
    // Any of the three failing means the data view did not come up, and naming the controls of the
    // wrong view would hide that.
    if (!library.frame->List().IsDataDisplayMode() || !chart || !chart->isVisible())
        return {u"no security open"_s};
    return UnnamedControls(*library.frame);
}

// The help viewer as F1 on the folder tree opens it.
QStringList UnnamedInHelp(Library& library) {
    QTest::keyClick(&library.frame->Tree(), Qt::Key_F1);
    // The viewer is a top-level window of its own, so it is looked for among all top-level
    // widgets, and only a visible one counts.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<HelpViewer*>(window); viewer && viewer->isVisible()) {
            const QStringList unnamed = UnnamedControls(*viewer);
            viewer->close();
            return unnamed;
        }
    }
    return {u"no help viewer open"_s};
}

QStringList UnnamedInUpdateCheck(Library& library) {
    // The dialog is pointed at a server the test runs locally; if it cannot start, the returned
    // entry fails the row instead of letting it pass.
    FakeMakerServer server;
    if (!server.Start())
        return {u"no local server"_s};
    UpdateCheckDialog dialog(server.BaseUrl(), library.messages, std::make_shared<CurlTransport>(),
                             library.frame.get());
    return UnnamedControls(dialog);
}

// The context menu a right-click at `position` of `widget` opens, which is then closed.
QStringList UnnamedInContextMenu(QWidget& widget, const QPoint& position) {
    auto unnamed = std::make_shared<QStringList>(QStringList{u"no context menu opened"_s});
    // The right-click selects; the context menu comes with the event the window system sends.
    QTest::mouseClick(&widget, Qt::RightButton, {}, position);
    // A zero-delay timer fires only when an event loop turns. If the widget answers the request
    // with a blocking menu, that menu's loop runs the timer while sendEvent waits, so the popup is
    // read and closed and sendEvent returns; otherwise the entry set above is returned.
    QTimer::singleShot(0, [unnamed] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            *unnamed = UnnamedControls(*popup);
            popup->close();
        }
    });
    // sendEvent delivers the request at once, carrying the click position and its screen
    // equivalent.
    QContextMenuEvent request(QContextMenuEvent::Mouse, position, widget.mapToGlobal(position));
    QApplication::sendEvent(&widget, &request);
    return *unnamed;
}

QStringList UnnamedInListMenu(Library& library) {
    // Right-clicks the middle of the first security's row.
    QTreeView* report = library.Report();
    return UnnamedInContextMenu(*report->viewport(),
                                report->visualRect(report->model()->index(0, 0)).center());
}

QStringList UnnamedInTreeMenu(Library& library) {
    // Right-clicks the middle of the current folder's row in the tree.
    FolderTreeView& tree = library.frame->Tree();
    return UnnamedInContextMenu(*tree.viewport(), tree.visualRect(tree.currentIndex()).center());
}

using Opener = std::function<QStringList(Library&)>;

// Every window of the program, as the user meets it where that is easy to reach from the main
// window, else made as its owner makes it.
const std::map<QString, Opener>& Windows() {
    using C = MainWindow::Command;
    // Built once on first use. std::map keeps the names sorted, so the data rows run in
    // alphabetical order, and each opener gets a fresh Library. Windows not opened from a command
    // are built here as temporaries that live only for the UnnamedControls call.
    static const std::map<QString, Opener> windows{
        {u"main window with the list"_s, [](Library& l) { return UnnamedControls(*l.frame); }},
        {u"main window with a security open"_s, UnnamedWithSecurityOpen},
        {u"Add New Security"_s,
         [](Library& l) { return UnnamedInModal<NewSecurityDialog>(l, C::NewSecurity); }},
        {u"Add New Folder"_s, [](Library& l) { return UnnamedInModal<NewFolderDialog>(l, C::NewFolder); }},
        {u"Security Properties"_s,
         [](Library& l) { return UnnamedInModal<SecurityPropertiesDialog>(l, C::Properties); }},
        {u"Convert to ASCII"_s,
         [](Library& l) { return UnnamedInModal<AsciiConversionDialog>(l, C::ConvertToAscii); }},
        {u"Convert to MetaStock"_s,
         [](Library& l) { return UnnamedInModal<MetaStockConversionDialog>(l, C::ConvertToMetastock); }},
        {u"MetaStock folder"_s,
         [](Library& l) { return UnnamedInModal<MetaStockFolderDialog>(l, C::MetaStockFolder); }},
        {u"Download"_s, [](Library& l) { return UnnamedInModal<DownloadDialog>(l, C::Download); }},
        {u"Settings"_s, [](Library& l) { return UnnamedInModal<SettingsDialog>(l, C::Settings); }},
        {u"About"_s, [](Library& l) { return UnnamedInModal<AboutDialog>(l, C::About); }},
        {u"Check for Updates"_s, UnnamedInUpdateCheck},
        {u"help viewer"_s, UnnamedInHelp},
        {u"security context menu"_s, UnnamedInListMenu},
        {u"folder context menu"_s, UnnamedInTreeMenu},
        {u"ASCII options"_s,
         [](Library& l) {
             // A separate profile, so the dialog is given none of the library's settings.
             MemoryProfile profile;
             return UnnamedControls(
                 AsciiOptionsDialog({}, profile, l.messages, l.frame->Help(), l.frame.get()));
         }},
        {u"Save option"_s,
         [](Library& l) {
             MemoryProfile profile;
             return UnnamedControls(SaveOptionDialog(profile, {}, l.messages, l.frame.get()));
         }},
        {u"Listed Securities"_s,
         [](Library& l) {
             return UnnamedControls(SymbolListsDialog(l.frame.get(),
                                                      SymbolDatabase::FromText(SymbolDatabaseFixture()),
                                                      l.messages, l.frame->Help()));
         }},
        {u"Last Download Report"_s,
         [](Library& l) {
             return UnnamedControls(DownloadReportDialog(l.data.Path() / "report.txt", l.frame.get()));
         }},
        {u"progress window"_s,
         [](Library& l) { return UnnamedControls(ProgressWindow(l.frame.get(), u"Updating ..."_s)); }},
        {u"conversion summary"_s,
         [](Library& l) {
             // One converted and one skipped security, so the summary has both a count and a
             // skipped entry to show.
             ConversionReport report;
             report.converted = 1;
             report.skipped = {{"NONE", "no data file"}};
             return UnnamedControls(
                 ConversionSummaryDialog(report, l.data.Path(), OutputShape::FilePerSecurity, l.frame.get()));
         }},
    };
    return windows;
}

} // namespace

// Every control of every window has a name a screen reader reads out and a UI test finds it by.
class AccessibleNamesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One data row per window, named after it, so each window runs in its own pass of the function
    // below with a new Library.
    void EveryControlIsNamed_data() {
        QTest::addColumn<QString>("window");
        for (const auto& [name, opener] : Windows())
            QTest::newRow(qPrintable(name)) << name;
    }

    void EveryControlIsNamed() {
        QFETCH(QString, window);
        Library library;
        QVERIFY(QTest::qWaitForWindowExposed(library.frame.get()));
        // QTRY_COMPARE waits until both securities are listed; Ctrl+A then selects them, which the
        // commands needing a selection rely on.
        QTRY_COMPARE(library.frame->List().Model().rowCount(), 2);
        QTest::keyClick(library.Report(), Qt::Key_A, Qt::ControlModifier);
        // An empty join means every control had a name; otherwise the failure message lists the
        // unnamed ones, or the entry an opener returns when its window did not come up.
        QCOMPARE(Windows().at(window)(library).join(u", "_s), QString());
    }
};

// QTEST_MAIN supplies main with a QApplication; the moc file is included because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(AccessibleNamesTest)
#include "accessiblenames_test.moc"
