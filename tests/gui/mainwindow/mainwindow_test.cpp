// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"
#include "core/base/memoryprofile.h"
#include "gui/dialogs/aboutdialog.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/commandlinefolder.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/sourceofferbar.h"
#include "gui/mainwindow/terminationsignals.h"
#include "gui/mainwindow/webdatapages.h"
#include "settings/qsettingsprofile.h"
#include "support/accessiblenames.h"
#include "support/foldertext.h"
#include "support/modaldialogs.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

using namespace tessaly;
using tessaly::test::Folder;
using tessaly::test::ScriptedMessageBoxes;
using tessaly::test::TempFolder;

namespace {

// A main window on settings of its own, which remember `lastDirectory` unless it is empty.
struct WindowOnSettings {
    // The members are built in declaration order, so `settings` (the temporary folder) exists
    // before `profile` opens its file inside it. They are destroyed in reverse order, so the
    // window goes first, then the message boxes it points at, then the profile, and last the
    // folder.
    explicit WindowOnSettings(const std::filesystem::path& lastDirectory = {}, bool writeSettings = true,
                              const QString& startFolder = {})
        : profile(QString::fromStdString((settings / "Tessaly.conf").string())) {
        // The last folder has to be in the profile before the window is built, because the window
        // picks its folder during construction. An empty path writes nothing, which stands for a
        // first start: as `MissingFolderFallsBackToDeepestExisting` shows, the window then opens
        // on the home folder.
        if (!lastDirectory.empty())
            profile.WriteString("CurrentOption", "LastDirectory", Folder(lastDirectory).toStdString());
        // The window is made in the body, after the profile holds its value. With `writeSettings`
        // false, the window is kept from writing the last folder at exit. A non-empty
        // `startFolder` takes the place of the remembered folder.
        frame = std::make_unique<MainWindow>(profile, messages, writeSettings, startFolder);
    }
    // This dereferences without a check, so it is valid only while `frame` holds a window.
    // `RemembersTheLibraryFoldersAsRoots` resets the window early and uses `frame` directly after
    // that.
    MainWindow& Frame() { return *frame; }

    // This is declared first so that the settings file's folder outlives everything that reads or
    // writes it.
    TempFolder settings;
    QSettingsProfile profile;
    // By default every question is answered with Cancel. Tests set `answers` just before a command
    // that asks, and read `asked` afterwards to see the questions put.
    ScriptedMessageBoxes messages{MessageAnswer::Cancel};
    // The window is held by pointer so it can be built after the profile is written, and destroyed
    // before a second window is opened on the same profile.
    std::unique_ptr<MainWindow> frame;
};

// Stands in for the desktop's browser: keeps each address QDesktopServices is asked to open.
class CaughtUrls : public QObject {
    Q_OBJECT
public:
    // Registers this object as the handler for each scheme. `QDesktopServices::openUrl` on those
    // schemes then calls the `Open` slot by name instead of starting a browser.
    explicit CaughtUrls(const QStringList& schemes)
        : schemes_(schemes) {
        for (const QString& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // The handlers are unset so that no later `openUrl` reaches this object once it is destroyed.
    ~CaughtUrls() override {
        for (const QString& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every address handed over, in the order the opens were asked for.
    QList<QUrl> urls;

public Q_SLOTS:
    // This must stay a slot with exactly this signature, because `setUrlHandler` finds it by the
    // name given in the constructor.
    void Open(const QUrl& url) { urls.append(url); }

private:
    // This keeps the schemes registered, so the destructor undoes exactly those and no others.
    QStringList schemes_;
};

// Clicks the middle of a label's text, where its link is.
void ClickLink(QLabel& label) {
    // No keyboard modifiers are held. The point is the centre of the label's contents rectangle.
    QTest::mouseClick(&label, Qt::LeftButton, {}, label.contentsRect().center());
}

// File > Recent Folders.
QMenu* RecentMenu(MainWindow& frame) {
    // This takes the first menu-bar entry to be File. The submenu's text is compared with its "&"
    // mnemonic included, so a changed mnemonic makes this return null.
    QMenu* file = frame.menuBar()->actions().front()->menu();
    for (QAction* action : file->actions())
        if (action->menu() && action->text() == u"Recent Fol&ders"_s)
            return action->menu();
    return nullptr;
}

// Emits the header's click signal for column 0 directly. Whatever is connected to it then runs
// without a mouse event and without the window being shown.
void SortBySymbol(MainWindow& frame) {
    Q_EMIT frame.List().header()->sectionClicked(0);
}

} // namespace

// Each test builds its own temporary folders and window. Only process-wide state carries from one
// test to the next: the clipboard, the current directory (which the window changes), the URL
// handlers and the home folder.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The library folder holds a subfolder with the same name. This checks that the tree expands
    // and selects the outer folder while the inner one stays closed and unread.
    void RestoresNestedFolderAndListsIt() {
        TempFolder data;
        // `create_directories` also makes `stocks`, so the CSV files below can be written into it.
        std::filesystem::create_directories(data / "stocks/stocks");
        data.Write("stocks/IBM.csv",
                   "Date,Open,High,Low,Close,Volume,Adj. Close*\n5-Jan-05,1,2,0.5,1.5,100,1.5\n");
        data.Write("stocks/MSFT.csv",
                   "Date,Open,High,Low,Close,Volume,Adj. Close*\n28-Dec-04,1,2,0.5,1.5,100,1.5\n");
        WindowOnSettings window(data / "stocks");
        MainWindow& frame = window.Frame();
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.Tree().CurrentFolder(), Folder(data / "stocks"));
        // Opening a folder also makes it the process's current directory. `Folder()` gives paths
        // with a trailing slash and `currentPath` does not, so a slash is appended before
        // comparing.
        QCOMPARE(QDir::currentPath() + u"/"_s, Folder(data / "stocks"));
        // The title is the folder's last name, an em dash (U+2014) and the program name.
        QCOMPARE(frame.windowTitle(), u"stocks \u2014 Tessaly"_s);
        const QModelIndex stocks = frame.Tree().IndexOfFolder(Folder(data / "stocks"));
        QVERIFY(frame.Tree().isExpanded(stocks));
        QCOMPARE(frame.Tree().currentIndex(), stocks);
        const QModelIndex inner = frame.Tree().IndexOfFolder(Folder(data / "stocks/stocks"));
        QVERIFY(inner.isValid());
        QVERIFY(!frame.Tree().isExpanded(inner));
        // `ReadRole` false means the inner folder's children have not been read from disk yet.
        QVERIFY(!inner.data(FolderTreeModel::ReadRole).toBool());
        // Home comes first; a folder outside home and the volumes is shown under its parent, never
        // under the whole root file system.
        const FolderTreeModel& roots = frame.Tree().Model();
        QCOMPARE(roots.index(0, 0).data().toString(), u"Home"_s);
        QCOMPARE(FolderTreeModel::PathOf(roots.index(0, 0)), QDir::homePath() + u"/"_s);
        QCOMPARE(FolderTreeModel::PathOf(stocks.parent()), Folder(data.Path()));
        // The parent of the temporary folder is a root itself: the index above it is invalid.
        QVERIFY(!stocks.parent().parent().isValid());
        for (int row = 0; row < roots.rowCount(); ++row)
            QVERIFY(FolderTreeModel::PathOf(roots.index(row, 0)) != u"/"_s);
        // Listing the files finishes after the window is shown, so the count is polled. Two rows:
        // one for each CSV file.
        QTRY_COMPARE(frame.List().Model().rowCount(), 2);
        // The artifacts folder is created first, since `QImage::save` does not create missing
        // folders.
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        QVERIFY(frame.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/mainwindow.png")));
    }

    // A remembered path of `a/gone/deeper`, where only `a` exists, ends on `a`, the deepest part
    // still on disk. A profile with no last folder opens on home.
    void MissingFolderFallsBackToDeepestExisting() {
        TempFolder data;
        std::filesystem::create_directories(data / "a");
        WindowOnSettings window(data / "a/gone/deeper");
        QCOMPARE(window.Frame().Tree().CurrentFolder(), Folder(data / "a"));

        WindowOnSettings first;
        QCOMPARE(first.Frame().Tree().CurrentFolder(), QDir::homePath() + u"/"_s);
    }

    // Rows are added with `AddSecurityRow` rather than by waiting for a listing, so their order is
    // the order of adding. Row 3 is therefore `DD.csv`, which the deselect below leaves out.
    void CommandsFollowTheListRules() {
        TempFolder data;
        const std::string record =
            "Date,Open,High,Low,Close,Volume,Adj. Close*\n5-Jan-05,1,2,0.5,1.5,100,1.5\n";
        WindowOnSettings window(data.Path());
        MainWindow& frame = window.Frame();
        ScriptedMessageBoxes& messages = window.messages;
        // With an empty list, the commands that act on rows are off. Exit is on.
        QVERIFY(!frame.Action(MainWindow::Command::Delete)->isEnabled());
        QVERIFY(!frame.Action(MainWindow::Command::Copy)->isEnabled());
        QVERIFY(!frame.Action(MainWindow::Command::SelectAll)->isEnabled());
        QVERIFY(frame.Action(MainWindow::Command::Exit)->isEnabled());

        for (const char* name : {"aa.csv", "BB.csv", "CC.csv", "DD.csv"}) {
            data.Write(name, record);
            frame.List().AddSecurityRow(name, data.Path());
        }
        // Select All turns on as soon as rows exist; Copy stays off until something is selected.
        QVERIFY(frame.Action(MainWindow::Command::SelectAll)->isEnabled());
        QVERIFY(!frame.Action(MainWindow::Command::Copy)->isEnabled());
        frame.Action(MainWindow::Command::SelectAll)->trigger();
        QVERIFY(frame.Action(MainWindow::Command::Copy)->isEnabled());
        // `Deselect | Rows` drops the whole of row 3. That leaves aa, BB and CC selected, the
        // three paths that Copy puts on the clipboard.
        frame.List().selectionModel()->select(frame.List().Model().index(3, 0),
                                              QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        frame.Action(MainWindow::Command::Copy)->trigger();
        const QString folder = Folder(data.Path());
        const QString expected = folder + u"aa.csv\n"_s + folder + u"BB.csv\n"_s + folder + u"CC.csv\n"_s;
        QCOMPARE(QApplication::clipboard()->text(), expected);
        // Besides the plain text of one path per line, the clipboard carries the program's own
        // transfer format, which Paste reads.
        QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kTransferMimeType)));

        // Cancel to the trash question leaves both the list and the file untouched. The question
        // counts the 3 selected rows.
        messages.answers = {MessageAnswer::Cancel};
        frame.Action(MainWindow::Command::Delete)->trigger();
        QCOMPARE(frame.List().Model().rowCount(), 4);
        QVERIFY(std::filesystem::exists(data / "aa.csv"));
        QCOMPARE(messages.asked.back(), std::string("Move 3 securities to the trash?"));

        // OK moves the three files to the trash, after exactly one more question. Only DD stays,
        // on disk and in the list.
        messages.answers = {MessageAnswer::Ok};
        frame.Action(MainWindow::Command::Delete)->trigger();
        QCOMPARE(messages.asked.size(), std::size_t{2});
        QCOMPARE(frame.List().Model().rowCount(), 1);
        QCOMPARE(frame.List().Model().Row(0).fileName, std::string("DD.csv"));
        QVERIFY(!std::filesystem::exists(data / "aa.csv"));
        QVERIFY(std::filesystem::exists(data / "DD.csv"));
    }

    // A file with two data lines shows, in data mode, two rows. Column 5 is Volume, and row 1
    // holds the second line's volume of 200.
    void DataDisplayAndBackToTheSameViewType() {
        TempFolder data;
        data.Write("ibm.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\n3-Jan-05,1,2,0.5,1.5,100,1.5\n"
                              "4-Jan-05,2,3,1.5,2.5,200,2.5\n");
        WindowOnSettings window(data.Path());
        MainWindow& frame = window.Frame();
        QTRY_COMPARE(frame.List().Model().rowCount(), 1);
        // The tester checks the data model's consistency on every change made to it during this
        // test, and reports any breach as a QtTest failure.
        QAbstractItemModelTester tester(&frame.List().DataModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(frame.Action(MainWindow::Command::Reports)->isChecked());
        frame.Action(MainWindow::Command::SmallIcons)->trigger();
        QCOMPARE(frame.List().CurrentViewType(), SecurityListView::ViewType::SmallIcons);
        // Open stays off until at least one row is selected.
        QVERIFY(!frame.Action(MainWindow::Command::Open)->isEnabled());
        frame.Action(MainWindow::Command::SelectAll)->trigger();
        frame.Action(MainWindow::Command::Open)->trigger();
        QVERIFY(frame.List().IsDataDisplayMode());
        QCOMPARE(frame.List().DataModel().rowCount(), 2);
        QCOMPARE(frame.List().DataModel().index(1, 5).data().toString(), u"200"_s);
        QCOMPARE(frame.List().DataModel().headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(),
                 u"Volume"_s);
        // In data mode, the commands that act on the security list are all off, Open included.
        for (auto command : {MainWindow::Command::Delete, MainWindow::Command::Copy,
                             MainWindow::Command::SelectAll, MainWindow::Command::Reports})
            QVERIFY(!frame.Action(command)->isEnabled());
        QVERIFY(!frame.Action(MainWindow::Command::Open)->isEnabled());
        // Going back to the folder leaves data mode. The list reappears in the view type chosen
        // before, small icons, not the default report.
        frame.Tree().RestoreLastFolder(Folder(data.Path()));
        QVERIFY(!frame.List().IsDataDisplayMode());
        QTRY_COMPARE(frame.List().Model().rowCount(), 1);
        QCOMPARE(frame.List().CurrentViewType(), SecurityListView::ViewType::SmallIcons);
        QVERIFY(frame.Action(MainWindow::Command::SelectAll)->isEnabled());
    }

    // Worked case: AA, BB and CC are cut, and the target already holds BB and CC. AA moves
    // unasked. BB is asked about and answered No, so both copies stay. CC is asked about and
    // answered Cancel, which stops there. Two questions in all.
    void CutAndPasteMovesAndOverwriteAsks() {
        const std::string record =
            "Date,Open,High,Low,Close,Volume,Adj. Close*\n5-Jan-05,1,2,0.5,1.5,100,1.5\n";
        TempFolder from;
        TempFolder to;
        from.Write("AA.csv", record);
        from.Write("BB.csv", record);
        from.Write("CC.csv", record);
        to.Write("BB.csv", "old");
        to.Write("CC.csv", "old");
        WindowOnSettings window(from.Path());
        MainWindow& frame = window.Frame();
        ScriptedMessageBoxes& messages = window.messages;
        // The clipboard is cleared so that nothing from an earlier test turns Paste on.
        QApplication::clipboard()->clear();
        QVERIFY(!frame.Action(MainWindow::Command::Paste)->isEnabled());
        QTRY_COMPARE(frame.List().Model().rowCount(), 3);
        // Puts the rows in symbol order before they are selected and cut. The question order
        // checked below depends on this order.
        SortBySymbol(frame);
        frame.Action(MainWindow::Command::SelectAll)->trigger();
        frame.Action(MainWindow::Command::Cut)->trigger();
        QVERIFY(frame.Action(MainWindow::Command::Paste)->isEnabled());
        for (int row = 0; row < 3; ++row)
            QVERIFY(frame.List().Model().IsMarkedCut(row));
        // Rows marked as cut still carry their icon.
        QVERIFY(!frame.List().Model().index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

        frame.Tree().RestoreLastFolder(Folder(to.Path()));
        QTRY_COMPARE(frame.List().Model().rowCount(), 2);
        // BB: No keeps the old file and the source; CC: Cancel stops there.
        messages.answers = {MessageAnswer::No, MessageAnswer::Cancel};
        frame.Action(MainWindow::Command::Paste)->trigger();
        // Paste runs as a transfer that ends later, so the test waits for it before looking at the
        // disk.
        QTRY_VERIFY(!frame.IsTransferring());
        QCOMPARE(messages.asked.size(), std::size_t{2});
        QCOMPARE(messages.asked[0], std::string("File BB.csv already exists. Do you want to overwrite it?"));
        QVERIFY(!std::filesystem::exists(from / "AA.csv"));
        QCOMPARE(to.Read("AA.csv"), record);
        QCOMPARE(to.Read("BB.csv"), std::string("old"));
        QVERIFY(std::filesystem::exists(from / "BB.csv"));
        QCOMPARE(to.Read("CC.csv"), std::string("old"));
        // Three rows are listed: AA, which was moved in, and the old BB and CC.
        QCOMPARE(frame.List().Model().rowCount(), 3);
        // What was not yet dealt with stays on the clipboard, still as a cut.
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString((from / "CC.csv").string()) + u"\n"_s);
        // The transfer format starts with a line holding 1 for a cut, then one path per line. Only
        // CC, the file not dealt with, is left.
        QCOMPARE(QApplication::clipboard()->mimeData()->data(QString::fromLatin1(kTransferMimeType)),
                 "1\n" + QByteArray::fromStdString((from / "CC.csv").string()) + '\n');
        // Pasted again with Yes, CC overwrites the old file and leaves its source. A finished cut
        // empties the clipboard.
        messages.answers = {MessageAnswer::Yes};
        frame.Action(MainWindow::Command::Paste)->trigger();
        QTRY_VERIFY(!frame.IsTransferring());
        QCOMPARE(to.Read("CC.csv"), record);
        QVERIFY(!std::filesystem::exists(from / "CC.csv"));
        QCOMPARE(frame.List().Model().rowCount(), 3);
        QVERIFY(QApplication::clipboard()->text().isEmpty());
    }

    // Plain text on the clipboard, even when it begins with the same first line as a cut, only
    // copies the listed CSV file and leaves the source in place. The text file is not pasted.
    void ForeignTextNeverMovesAndSelfPasteKeepsTheFile() {
        const std::string record =
            "Date,Open,High,Low,Close,Volume,Adj. Close*\n5-Jan-05,1,2,0.5,1.5,100,1.5\n";
        TempFolder from;
        TempFolder to;
        from.Write("AA.csv", record);
        from.Write("notes.txt", "x");
        WindowOnSettings window(to.Path());
        MainWindow& frame = window.Frame();
        ScriptedMessageBoxes& messages = window.messages;
        QApplication::clipboard()->setText(u"1\n"_s + QString::fromStdString((from / "AA.csv").string()) +
                                           u"\n"_s + QString::fromStdString((from / "notes.txt").string()) +
                                           u"\n"_s);
        frame.Action(MainWindow::Command::Paste)->trigger();
        QTRY_VERIFY(!frame.IsTransferring());
        QVERIFY(std::filesystem::exists(from / "AA.csv"));
        QVERIFY(std::filesystem::exists(from / "notes.txt"));
        QVERIFY(!std::filesystem::exists(to / "notes.txt"));
        QCOMPARE(to.Read("AA.csv"), record);

        // Pasting a file into the folder it is already in keeps it as it is, and asks nothing.
        QApplication::clipboard()->setText(u"0\n"_s + QString::fromStdString((to / "AA.csv").string()) +
                                           u"\n"_s);
        frame.Action(MainWindow::Command::Paste)->trigger();
        QTRY_VERIFY(!frame.IsTransferring());
        QCOMPARE(to.Read("AA.csv"), record);
        QVERIFY(messages.asked.empty());
    }

    // A click or an arrow key makes a folder current and lists it. Clicking a folder deleted since
    // the tree read it leaves the previous folder current and puts up one message.
    void ClickSelectsAndAFolderThatCannotBeOpenedIsReported() {
        TempFolder data;
        std::filesystem::create_directories(data / "one");
        std::filesystem::create_directories(data / "two");
        // An empty CSV file is still listed as one row.
        data.Write("two/X.csv", "");
        WindowOnSettings window(data / "one");
        MainWindow& frame = window.Frame();
        ScriptedMessageBoxes& messages = window.messages;
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        FolderTreeView& tree = frame.Tree();
        const QModelIndex two = tree.IndexOfFolder(Folder(data / "two"));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(two).center());
        QCOMPARE(tree.CurrentFolder(), Folder(data / "two"));
        QCOMPARE(frame.windowTitle(), u"two \u2014 Tessaly"_s);
        QTRY_COMPARE(frame.List().Model().rowCount(), 1);
        // Moving the highlight with the keyboard makes its folder current and lists it.
        const QModelIndex one = tree.IndexOfFolder(Folder(data / "one"));
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_Up);
        QCOMPARE(tree.currentIndex(), one);
        QCOMPARE(tree.CurrentFolder(), Folder(data / "one"));
        QCOMPARE(frame.windowTitle(), u"one \u2014 Tessaly"_s);
        // `one` is empty, so there is no row count to wait for. The test waits for the listing to
        // finish, then checks that the count is zero.
        QTRY_VERIFY(!frame.List().IsListing());
        QCOMPARE(frame.List().Model().rowCount(), 0);
        QTest::keyClick(&tree, Qt::Key_Down);
        QCOMPARE(tree.CurrentFolder(), Folder(data / "two"));
        QTRY_COMPARE(frame.List().Model().rowCount(), 1);

        // `remove` succeeds because `one` holds nothing. The tree still shows it.
        std::filesystem::remove(data / "one");
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(one).center());
        QCOMPARE(tree.CurrentFolder(), Folder(data / "two"));
        QCOMPARE(tree.currentIndex(), two);
        QCOMPARE(QDir::currentPath() + u"/"_s, Folder(data / "two"));
        // The only question asked in this test is the report that the folder could not be opened.
        QCOMPARE(messages.asked.size(), std::size_t{1});
        QCOMPARE(frame.List().Model().rowCount(), 1);

        // A root shows its whole path in the title.
        const QModelIndex home = tree.Model().index(0, 0);
        // Scrolled into view first, because `visualRect` gives an empty rectangle for a row
        // outside the viewport.
        tree.scrollTo(home);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(home).center());
        QCOMPARE(tree.CurrentFolder(), QDir::homePath() + u"/"_s);
        // A root's title carries its whole path, not just its last name.
        QCOMPARE(frame.windowTitle(), u"%1 \u2014 Tessaly"_s.arg(QDir::homePath()));
    }

    // A double-click on an open folder closes it and drops its children. A second double-click
    // reads the disk again, so the folder `b`, made in between, appears.
    void DoubleClickCollapsesDiscardsAndReadsAnew() {
        TempFolder data;
        std::filesystem::create_directories(data / "a");
        data.Write("S.csv", "");
        WindowOnSettings window(data.Path());
        MainWindow& frame = window.Frame();
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        FolderTreeView& tree = frame.Tree();
        const auto doubleClick = [&tree](const QModelIndex& index) {
            QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(index).center());
        };
        const QModelIndex folder = tree.IndexOfFolder(Folder(data.Path()));
        QVERIFY(tree.isExpanded(folder));
        // The icon's cache key stands for the picture of a closed folder. `a` was never opened, so
        // it shows the closed picture.
        const qint64 closedImage =
            tree.IndexOfFolder(Folder(data / "a")).data(Qt::DecorationRole).value<QIcon>().cacheKey();
        const auto image = [&folder] { return folder.data(Qt::DecorationRole).value<QIcon>().cacheKey(); };
        QVERIFY(image() != closedImage);

        doubleClick(folder);
        QVERIFY(!tree.isExpanded(folder));
        // No child rows are kept after the double-click closes the folder.
        QCOMPARE(tree.Model().rowCount(folder), 0);
        QCOMPARE(image(), closedImage);

        std::filesystem::create_directories(data / "b");
        doubleClick(folder);
        QVERIFY(tree.isExpanded(folder));
        // The two children are `a` and `b`, and `b` is the second row.
        QCOMPARE(tree.Model().rowCount(folder), 2);
        QCOMPARE(tree.Model().index(1, 0, folder).data().toString(), u"b"_s);
        QVERIFY(image() != closedImage);
        QCOMPARE(tree.CurrentFolder(), Folder(data.Path()));
        QTRY_COMPARE(frame.List().Model().rowCount(), 1);

        // Closed with its expand button, it opens again as it was, without reading the disk.
        tree.collapse(folder);
        std::filesystem::create_directories(data / "c");
        doubleClick(folder);
        QVERIFY(tree.isExpanded(folder));
        QCOMPARE(tree.Model().rowCount(folder), 2);

        // A folder never opened is made current, listed and read by a double-click alone.
        data.Write("b/T.csv", "");
        // `ExpandFolder` is called directly on `b`, which has not been opened. That makes `b`
        // current, sets the title and lists its single file.
        tree.ExpandFolder(tree.IndexOfFolder(Folder(data / "b")));
        QCOMPARE(tree.CurrentFolder(), Folder(data / "b"));
        QCOMPARE(frame.windowTitle(), u"b \u2014 Tessaly"_s);
        QTRY_COMPARE(frame.List().Model().rowCount(), 1);
        QCOMPARE(frame.List().Model().Row(0).fileName, std::string("T.csv"));
    }

    // New Folder follows the tree's focus, as `HasFocus` reports it rather than
    // `QWidget::hasFocus`.
    void NewFolderOnlyWhileTheTreeHasTheFocus() {
        TempFolder data;
        WindowOnSettings window(data.Path());
        MainWindow& frame = window.Frame();
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        frame.Tree().setFocus();
        QTRY_VERIFY(frame.Action(MainWindow::Command::NewFolder)->isEnabled());
        // A menu opening takes the focus for a moment; the command stays with the tree.
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(&frame.Tree(), &popup);
        QVERIFY(frame.Tree().HasFocus());
        frame.List().setFocus();
        // The command's state changes in response to the focus change, so it is polled.
        QTRY_VERIFY(!frame.Action(MainWindow::Command::NewFolder)->isEnabled());
        QVERIFY(!frame.Tree().HasFocus());
    }

    // With settings writing turned off, Exit leaves `LastDirectory` unwritten in the profile.
    void UnreadableSettingsAreNotWrittenAtExit() {
        TempFolder data;
        WindowOnSettings window({}, false);
        MainWindow& frame = window.Frame();
        ScriptedMessageBoxes& messages = window.messages;
        QSettingsProfile& profile = window.profile;
        frame.show();
        messages.answers = {MessageAnswer::Yes};
        frame.Exit();
        QVERIFY(!frame.isVisible());
        QVERIFY(!profile.HasValue("CurrentOption", "LastDirectory"));
    }

    // Both `http` and `https` are caught, so clicking the link opens no real browser.
    void AboutBoxTextsAndLink() {
        CaughtUrls browser({u"http"_s, u"https"_s});
        AboutDialog about;
        QCOMPARE(about.windowTitle(), u"About Tessaly"_s);
        QCOMPARE(about.findChild<QLabel*>(u"versionText"_s)->text(), u"Tessaly, version 1.07.600"_s);
        QCOMPARE(about.findChild<QLabel*>(u"copyrightText"_s)->text(),
                 u"Copyright \u00a9 2026 Norvane Software"_s);
        auto* link = about.findChild<QLabel*>(u"makerLink"_s);
        QVERIFY(link);
        QCOMPARE(link->toolTip(), QString::fromLatin1(kMakerSite));
        QVERIFY(link->text().contains(u"Norvane"_s));
        // An empty join means the helper found no control to list on the dialog.
        QCOMPARE(test::UnnamedControls(about).join(u", "_s), QString());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        QVERIFY(about.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/about.png")));
        // The link (its underline at least) is drawn in the palette's link colour.
        const QImage shown = link->grab().toImage();
        bool linkColoured = false;
        // The scan stops at the first pixel in the palette's link colour.
        for (int y = 0; y < shown.height() && !linkColoured; ++y)
            for (int x = 0; x < shown.width() && !linkColoured; ++x)
                linkColoured = shown.pixelColor(x, y) == about.palette().color(QPalette::Link);
        QVERIFY(linkColoured);
        ClickLink(*link);
        // The click hands over exactly one address, the default maker site that the tooltip also
        // shows.
        QCOMPARE(browser.urls, QList<QUrl>{QUrl(QString::fromLatin1(kMakerSite))});

        // A dialog given an address of its own uses it for the tooltip and for the click. The
        // caught list grows to two.
        AboutDialog configured(nullptr, u"http://127.0.0.1:9/maker/"_s);
        configured.show();
        QVERIFY(QTest::qWaitForWindowExposed(&configured));
        auto* configuredLink = configured.findChild<QLabel*>(u"makerLink"_s);
        QCOMPARE(configuredLink->toolTip(), u"http://127.0.0.1:9/maker/"_s);
        ClickLink(*configuredLink);
        QCOMPARE(browser.urls.size(), 2);
        QCOMPARE(browser.urls.back(), QUrl(u"http://127.0.0.1:9/maker/"_s));
    }

    // Help and update commands carry their texts and status tips. The help folder lies under the
    // asset folder.
    void HelpAndUpdateCommandsAreInTheirMenus() {
        WindowOnSettings window({}, false);
        MainWindow& frame = window.Frame();
        QCOMPARE(frame.Action(MainWindow::Command::Contents)->text(), u"&Contents"_s);
        QCOMPARE(frame.Action(MainWindow::Command::Contents)->statusTip(), u"Show help files"_s);
        QCOMPARE(frame.Action(MainWindow::Command::CheckForUpdates)->text(), u"C&heck for product updates"_s);
        // No update server is set by default, so there is nothing to ask.
        QVERIFY(!frame.Action(MainWindow::Command::CheckForUpdates)->isEnabled());
        QCOMPARE(frame.Help().Folder(), AssetFolder() / "help");
    }

    // The symbol is percent-encoded inside the query: `&` becomes %26, a space %20, `#` %23 and
    // `^` %5E. The rest of each address is fixed.
    void WebPagesEncodeTheSymbol() {
        QCOMPARE(FundamentalsPageUrl(u"IBM"_s, u"http://127.0.0.1/"_s).toString(),
                 u"http://127.0.0.1/q/ks?s=IBM"_s);
        QCOMPARE(FundamentalsPageUrl(u"A&B #1"_s, u"http://127.0.0.1/"_s).toEncoded(),
                 QByteArray("http://127.0.0.1/q/ks?s=A%26B%20%231"));
        QCOMPARE(
            ChartsPageUrl(u"^DJI"_s, u"http://127.0.0.1/"_s).toEncoded(),
            QByteArray("http://127.0.0.1/q/ta?s=%5EDJI&t=6m&l=on&z=m&q=b&p=e20,m50,m200&a=m26-12-9,ss&c="));
    }

    // `tessaly DIR` opens DIR whatever folder was used last; `tessaly FILE` opens the file's folder.
    void OpensTheFolderNamedOnTheCommandLine_data() {
        // Each row runs the test once with this argument: a folder, the same with a trailing
        // slash, and a file inside it.
        QTest::addColumn<QString>("argument");
        QTest::newRow("folder") << u"stocks"_s;
        QTest::newRow("folder with slash") << u"stocks/"_s;
        QTest::newRow("file") << u"stocks/IBM.csv"_s;
    }
    void OpensTheFolderNamedOnTheCommandLine() {
        QFETCH(QString, argument);
        TempFolder data;
        TempFolder last;
        std::filesystem::create_directories(data / "stocks");
        data.Write("stocks/IBM.csv",
                   "Date,Open,High,Low,Close,Volume,Adj. Close*\n5-Jan-05,1,2,0.5,1.5,100,1.5\n");
        data.Write("stocks/MSFT.csv",
                   "Date,Open,High,Low,Close,Volume,Adj. Close*\n28-Dec-04,1,2,0.5,1.5,100,1.5\n");
        // A relative argument is resolved against the current directory, so the data folder is
        // made current only for the call. The old directory is restored so later steps are not
        // affected.
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(data.Path().string()));
        // The program name and an option are passed ahead of the argument. Each row gives the
        // `stocks` folder without a trailing slash.
        const QString named = CommandLineFolder({u"tessaly"_s, u"-style=fusion"_s, argument});
        QDir::setCurrent(before);
        QCOMPARE(named + u"/"_s, Folder(data / "stocks"));
        // A command line with only the program name gives an empty folder.
        QVERIFY(CommandLineFolder({u"tessaly"_s}).isEmpty());

        // The remembered folder is a different one, so the check below shows that the command-line
        // folder wins.
        WindowOnSettings window(last.Path(), true, named);
        MainWindow& frame = window.Frame();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.Tree().CurrentFolder(), Folder(data / "stocks"));
        QTRY_COMPARE(frame.List().Model().rowCount(), 2);
    }

    // A first window is 1100 by 700, cut down to the screen's available area. The tree is left at
    // least 200 pixels wide.
    void FirstWindowFitsTheScreenAndLeavesTheTreeReadable() {
        WindowOnSettings window;
        MainWindow& frame = window.Frame();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QRect available = frame.screen()->availableGeometry();
        QCOMPARE(frame.width(), std::min(1100, available.width()));
        QCOMPARE(frame.height(), std::min(700, available.height()));
        QVERIFY(frame.Tree().width() >= 200);
    }

    // Size, splitter and list columns come back after a confirmed exit.
    void ReopensWithTheShapeItWasLeftIn() {
        WindowOnSettings window;
        MainWindow& frame = window.Frame();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.resize(760, 520);
        // A resize can reach the window system only later, so the size is polled.
        QTRY_COMPARE(frame.size(), QSize(760, 520));
        auto* splitter = qobject_cast<QSplitter*>(frame.centralWidget());
        QVERIFY(splitter);
        // Handle 1 lies between the first and second panes; it is dragged 70 pixels to the right.
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        const int treeWidth = splitter->sizes().front();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(70, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(70, 0));
        QCOMPARE(splitter->sizes().front(), treeWidth + 70);
        frame.List().header()->resizeSection(0, 150);
        // The splitter sizes are taken after every change and before Exit writes them.
        const QList<int> sizes = splitter->sizes();
        window.messages.answers = {MessageAnswer::Yes};
        frame.Exit();
        QVERIFY(!frame.isVisible());

        // A second window on the same profile reads the shape written at exit.
        MainWindow again(window.profile, window.messages, true);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), QSize(760, 520));
        QCOMPARE(qobject_cast<QSplitter*>(again.centralWidget())->sizes(), sizes);
        QCOMPARE(again.List().header()->sectionSize(0), 150);
        window.messages.answers = {MessageAnswer::Yes};
        again.Exit();
    }

    // The folder listed at exit is a root of the tree at the next start, so it is one click away.
    void RemembersTheLibraryFoldersAsRoots() {
        // The folder shown at exit comes back as a top-level row, displayed by its path without
        // the trailing slash, and is current and selected.
        TempFolder data;
        std::filesystem::create_directories(data / "stocks");
        WindowOnSettings window(data / "stocks");
        window.frame->show();
        window.messages.answers = {MessageAnswer::Yes};
        window.frame->Exit();
        // The first window is destroyed before the second is built on the same profile, so only
        // one window exists at a time.
        window.frame.reset();

        MainWindow again(window.profile, window.messages, true);
        const QModelIndex stocks = again.Tree().IndexOfFolder(Folder(data / "stocks"));
        QVERIFY(stocks.isValid());
        QVERIFY(!stocks.parent().isValid());
        QCOMPARE(stocks.data().toString() + u"/"_s, Folder(data / "stocks"));
        QCOMPARE(again.Tree().CurrentFolder(), Folder(data / "stocks"));
        QCOMPARE(again.Tree().currentIndex(), stocks);
    }

    // File > Exit closes at once when no work runs and keeps the folder shown.
    void ExitClosesUnaskedAndKeepsTheFolder() {
        // With no work running, Exit puts up no question, and stores the folder shown with its
        // trailing slash.
        TempFolder data;
        WindowOnSettings window(data.Path());
        MainWindow& frame = window.Frame();
        frame.show();
        frame.Exit();
        QVERIFY(!frame.isVisible());
        QVERIFY(window.messages.asked.empty());
        QCOMPARE(QString::fromStdString(window.profile.GetString("CurrentOption", "LastDirectory", "")),
                 Folder(data.Path()));
    }

    // A SIGTERM (a logout) closes the window the normal way: the settings hold the folder chosen,
    // written as it was chosen, and the window's shape, written as it closed.
    void TerminationSignalSavesTheState() {
        // `EndSession` is run from the SIGTERM handler. The folder must already be on disk when it
        // is chosen, and the geometry only once the window closes.
        TempFolder data;
        std::filesystem::create_directories(data / "one");
        std::filesystem::create_directories(data / "two");
        WindowOnSettings window(data / "one");
        MainWindow& frame = window.Frame();
        // `IsInstalled` is checked so that the raised signal below cannot end the test process
        // instead.
        TerminationSignals ending([&frame] { frame.EndSession(); });
        QVERIFY(ending.IsInstalled());
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        FolderTreeView& tree = frame.Tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(tree.IndexOfFolder(Folder(data / "two"))).center());
        QCOMPARE(tree.CurrentFolder(), Folder(data / "two"));
        // On disk before any end: another reader of the file sees the folder.
        QTRY_COMPARE(
            QString::fromStdString(
                QSettingsProfile(window.profile.FilePath()).GetString("CurrentOption", "LastDirectory", "")),
            Folder(data / "two"));
        QVERIFY(!window.profile.HasValue("Window", "Geometry"));
        // No is the answer that would keep the window open if a question came. `asked` being empty
        // shows none did.
        window.messages.answers = {MessageAnswer::No};
        std::raise(SIGTERM);
        QTRY_VERIFY(!frame.isVisible());
        QVERIFY(window.messages.asked.empty());
        QVERIFY(window.profile.HasValue("Window", "Geometry"));
        QCOMPARE(QString::fromStdString(window.profile.GetString("CurrentOption", "LastDirectory", "")),
                 Folder(data / "two"));
    }

    // The status bar counts the folder's securities and those selected, grouped as the program
    // groups counts; the lock keys have no panes there.
    void StatusBarCountsTheSecurities() {
        // Three files give "3 securities". One click adds ", 1 selected"; a Ctrl-click adds a
        // second row and makes it 2.
        TempFolder data;
        for (const char* name : {"A.csv", "B.csv", "C.csv"})
            data.Write(name, "Date,Open,High,Low,Close,Volume\n5-Jan-05,1,2,0.5,1.5,100\n");
        WindowOnSettings window(data.Path());
        MainWindow& frame = window.Frame();
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.CountPane().text(), u"3 securities"_s);
        QVERIFY(frame.CountPane().isVisible());
        // In report view, the list's current widget is the tree view that holds the rows.
        auto* report = qobject_cast<QTreeView*>(frame.List().currentWidget());
        const auto rowCentre = [report](int row) {
            return report->visualRect(report->model()->index(row, 0)).center();
        };
        QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, rowCentre(0));
        QCOMPARE(frame.CountPane().text(), u"3 securities, 1 selected"_s);
        QTest::mouseClick(report->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
        QCOMPARE(frame.CountPane().text(), u"3 securities, 2 selected"_s);
        for (QLabel* pane : frame.statusBar()->findChildren<QLabel*>())
            QVERIFY(!QStringList({u"CAP"_s, u"NUM"_s, u"SCRL"_s}).contains(pane->text()));
    }

    // Files removed from the folder all over the list go from the count as they go from the list,
    // the selection kept.
    void CountFollowsManyFilesRemovedFromTheFolder() {
        // Worked case: the files S10 to S49 are sorted by symbol and row 4, S14, is selected. The
        // 20 files with odd `i` (S11, S13 … S49) are removed. S14 has even `i`, so it stays and
        // remains the single selected row.
        TempFolder data;
        const auto name = [](int i) { return "S" + std::to_string(10 + i) + ".csv"; };
        for (int i = 0; i < 40; ++i)
            data.Write(name(i), "Date,Open,High,Low,Close,Volume\n5-Jan-05,1,2,0.5,1.5,100\n");
        WindowOnSettings window(data.Path());
        MainWindow& frame = window.Frame();
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.CountPane().text(), u"40 securities"_s);
        QHeaderView* header = frame.List().header();
        // Clicks 10 pixels into the symbol column's header section, which sorts by symbol.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(SecurityListModel::SymbolColumn) + 10,
                                 header->height() / 2));
        auto* report = qobject_cast<QTreeView*>(frame.List().currentWidget());
        QTest::mouseClick(report->viewport(), Qt::LeftButton, {},
                          report->visualRect(report->model()->index(4, 0)).center());
        QCOMPARE(frame.CountPane().text(), u"40 securities, 1 selected"_s);
        for (int i = 1; i < 40; i += 2)
            std::filesystem::remove(data / name(i));
        QTRY_COMPARE(frame.CountPane().text(), u"20 securities, 1 selected"_s);
        QCOMPARE(frame.List().SelectedSymbols(), std::vector<std::string>{"S14"});
    }

    // File > Recent Folders lists the folders opened, newest first; a click opens one, Clear
    // empties the list, and the list outlives the window.
    void RecentFoldersReopenAFolder() {
        // Two folders are opened through a replaced folder picker and Ctrl+O. The most recent
        // comes first, numbered `&1`; Clear follows after a separator.
        TempFolder data;
        std::filesystem::create_directories(data / "first");
        std::filesystem::create_directories(data / "second");
        WindowOnSettings window(data.Path());
        MainWindow& frame = window.Frame();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        for (const char* name : {"first", "second"}) {
            const QString picked = QString::fromStdString((data / name).string());
            // A new picker is set before each Ctrl+O. It captures the path by value, so it
            // outlives the loop variable.
            frame.SetFolderPicker([picked](QWidget*, const QString&, const QString&) { return picked; });
            QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
        }
        QCOMPARE(frame.Tree().CurrentFolder(), Folder(data / "second"));
        QMenu* recent = RecentMenu(frame);
        QVERIFY(recent);
        recent->popup(frame.mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(recent->isVisible());
        QStringList texts;
        for (QAction* action : recent->actions())
            if (!action->isSeparator())
                texts << action->text();
        const QString first = QString::fromStdString((data / "first").string());
        const QString second = QString::fromStdString((data / "second").string());
        QCOMPARE(texts, (QStringList{u"&1 "_s + second, u"&2 "_s + first, u"&Clear Recent Folders"_s}));
        // Action 1 is the `&2` entry, the folder opened first; clicking it makes that folder
        // current again.
        QTest::mouseClick(recent, Qt::LeftButton, {},
                          recent->actionGeometry(recent->actions().at(1)).center());
        QTRY_COMPARE(frame.Tree().CurrentFolder(), Folder(data / "first"));

        // A second window on the same profile gets the list back, with the folder reopened by the
        // click now at the top.
        MainWindow again(window.profile, window.messages, true);
        QMenu* kept = RecentMenu(again);
        kept->popup(again.mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(kept->isVisible());
        QCOMPARE(kept->actions().at(0)->text(), u"&1 "_s + first);
        QAction* clear = again.Action(MainWindow::Command::ClearRecentFolders);
        QVERIFY(clear->isEnabled());
        QTest::mouseClick(kept, Qt::LeftButton, {}, kept->actionGeometry(clear).center());
        kept->popup(again.mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(kept->isVisible());
        // After Clear, only the separator and the Clear item remain, and Clear turns off.
        QCOMPARE(kept->actions().size(), 2); // the separator and Clear
        QVERIFY(!clear->isEnabled());
        kept->hide();
    }

    // A library folder under Home opens in Home's branch, expanded and selected, never as a root
    // of its own beside Home.
    void RestoredFolderUnderHomeOpensInItsPlace() {
        // This works in the real home folder, because only a folder under home can appear in
        // Home's branch. The folders made here are removed at the end.
        const QString home = QDir::homePath();
        QVERIFY(QDir(home).mkpath(u"library/daily"_s));
        const QString daily = home + u"/library/daily"_s;
        TempFolder settings;
        QSettingsProfile profile(QString::fromStdString((settings / "Tessaly.conf").string()));
        profile.WriteString("CurrentOption", "LastDirectory", (daily + u"/"_s).toStdString());
        profile.WriteString("CurrentOption", "LibraryFolders", daily.toStdString());
        ScriptedMessageBoxes messages;
        MainWindow frame(profile, messages, true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        FolderTreeView& tree = frame.Tree();
        const QModelIndex shown = tree.IndexOfFolder(daily + u"/"_s);
        QVERIFY(shown.isValid());
        QCOMPARE(tree.currentIndex(), shown);
        QCOMPARE(FolderTreeModel::PathOf(shown.parent().parent()), home + u"/"_s);
        QVERIFY(!shown.parent().parent().parent().isValid());
        QVERIFY(tree.isExpanded(shown.parent()));
        // No top-level row of the tree lies under `library`.
        for (int row = 0; row < tree.Model().rowCount(); ++row)
            QVERIFY(!FolderTreeModel::PathOf(tree.Model().index(row, 0)).startsWith(home + u"/library"_s));
        QDir(home + u"/library"_s).removeRecursively();
    }

    // A first start whose settings choose no quote source offers Settings in a bar beside the
    // window, once; choosing a source takes it away for good.
    void FirstStartOffersSettingsOnce() {
        // A profile that names no quote source shows the offer bar at first start. Clicking its
        // button opens a dialog, which is rejected at once; the bar then hides while the window
        // stays.
        WindowOnSettings window;
        MainWindow& frame = window.Frame();
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        SourceOfferBar* offer = frame.SourceOffer();
        QVERIFY(offer && offer->isVisible());
        bool opened = false;
        // Registers a callback that rejects the next modal dialog of this type as it opens, and
        // sets `opened` when it runs.
        test::WhenModalOpens<QDialog>([](QDialog& settings) { settings.reject(); }, &opened);
        QTest::mouseClick(offer->SettingsButton(), Qt::LeftButton);
        QVERIFY(opened);
        QVERIFY(!offer->isVisible());
        QVERIFY(frame.isVisible());

        // A second window on the same profile shows no offer. Neither does a window whose profile
        // already has a source chosen, where `SourceOffer` gives null.
        MainWindow again(window.profile, window.messages, true);
        QVERIFY(!again.SourceOffer());
        MemoryProfile chosen;
        chosen.WriteString("Sources", "Source", "tiingo");
        MainWindow configured(chosen, window.messages, true);
        QVERIFY(!configured.SourceOffer());
    }
};

// Creates the application object and runs each private slot of the test class in turn. The `.moc`
// file is included because the `Q_OBJECT` classes are declared in this file.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
