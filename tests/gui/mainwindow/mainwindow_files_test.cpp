// SPDX-License-Identifier: GPL-3.0-or-later
// The securities list as a desktop user handles files: the trash, drag and drop, file names that
// differ only in case, pasted path lists and the context menus.
#include "gui/dialogs/qtmessageboxes.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"
#include "support/datafiletext.h"
#include "support/foldertext.h"
#include "support/scriptedmessageboxes.h"
#include "support/shownwindow.h"
#include "support/tempfolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

using namespace tessaly;
using tessaly::test::Folder;
using tessaly::test::OneRecordDataFile;
using tessaly::test::ScriptedMessageBoxes;
using tessaly::test::ShownWindow;
using tessaly::test::TempFolder;

namespace {

QString Path(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Drags `mime` over `target` at `point` and drops it there, as the window system does; returns the
// action the target took, IgnoreAction when it refused the drag or the drop.
Qt::DropAction DragAndDrop(QWidget* target, const QPoint& point, const QMimeData& mime,
                           Qt::KeyboardModifiers modifiers = {}) {
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(point, actions, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(point, actions, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Right-clicks `widget` at `point` and runs `inMenu` on the context menu it opens, then closes the
// menu with Escape. Returns whether a menu opened.
bool InContextMenu(QWidget* widget, const QPoint& point, const std::function<void(QMenu&)>& inMenu) {
    bool opened = false;
    QTimer whileOpen;
    whileOpen.setSingleShot(true);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        inMenu(*menu);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::mouseClick(widget, Qt::RightButton, {}, point);
    whileOpen.start(0);
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &request);
    return opened;
}

// Answers the message box the next step opens by clicking its button `button`, and keeps its text
// in `asked`.
void AnswerBox(const QString& button, QString& asked) {
    QTimer::singleShot(0, [button, &asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        for (QAbstractButton* shown : box->buttons())
            if (shown->text().remove(u'&') == button)
                QTest::mouseClick(shown, Qt::LeftButton);
    });
}

} // namespace

class MainWindowFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // The desktop's trash is the one under the data home.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Path(dataHome_.Path())));
        data_.Write("AA.csv", OneRecordDataFile("5-Jan-05"));
        data_.Write("BB.csv", OneRecordDataFile("6-Jan-05"));
        std::filesystem::create_directory(data_ / "sub");
    }

    void cleanup() {
        for (const TempFolder* folder : {&data_, &outside_, &dataHome_})
            for (const auto& entry : std::filesystem::directory_iterator(folder->Path()))
                std::filesystem::remove_all(entry.path());
        QApplication::clipboard()->clear();
    }

    // The Delete key on a selected row asks, then moves its file to the trash, whence the file
    // manager can bring it back; a fresh account's data home is made for it.
    void DeleteKeyMovesTheFileToTheTrash() {
        const std::filesystem::path freshHome = dataHome_ / "local/share";
        qputenv("XDG_DATA_HOME", QFile::encodeName(Path(freshHome)));
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        window.ClickRow(0);
        window.messages.answers = {MessageAnswer::Ok};
        QTest::keyClick(window.Report(), Qt::Key_Delete);
        QCOMPARE(window.messages.asked, std::vector<std::string>{"Move AA.csv to the trash?"});
        QVERIFY(!std::filesystem::exists(data_ / "AA.csv"));
        QCOMPARE(tessaly::test::ReadFile(freshHome / "Trash/files/AA.csv"), OneRecordDataFile("5-Jan-05"));
        QVERIFY(std::filesystem::exists(freshHome / "Trash/info/AA.csv.trashinfo"));
        QCOMPARE(window.FileNames(), QStringList{u"BB.csv"_s});
    }

    // Where the trash cannot take a file the user is told why and asked before it is deleted for
    // good; No keeps the file and its row.
    void WithoutATrashTheUserDecides() {
        tessaly::test::WriteFile(dataHome_ / "Trash", "not a folder");
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        window.ClickRow(0);
        window.messages.answers = {MessageAnswer::Ok, MessageAnswer::No};
        QTest::keyClick(window.Report(), Qt::Key_Delete);
        QCOMPARE(window.messages.asked.size(), std::size_t{2});
        const std::string& question = window.messages.asked[1];
        QVERIFY(question.starts_with("The file " + (data_ / "AA.csv").string() +
                                     " cannot be moved to the trash: "));
        QVERIFY(question.ends_with("\nDo you want to delete it for good?"));
        QVERIFY(std::filesystem::exists(data_ / "AA.csv"));
        QVERIFY(!std::filesystem::exists(data_ / "files"));
        QVERIFY(!std::filesystem::exists(data_ / "info"));
        QCOMPARE(window.List().Model().rowCount(), 2);

        window.messages.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
        QTest::keyClick(window.Report(), Qt::Key_Delete);
        QVERIFY(!std::filesystem::exists(data_ / "AA.csv"));
        QCOMPARE(window.FileNames(), QStringList{u"BB.csv"_s});
        QCOMPARE(window.messages.asked.size(), std::size_t{4});
    }

    // Data files dropped from a file manager are copied in, whatever the keys held; other files
    // are left out.
    void DropFromAFileManager_data() {
        QTest::addColumn<bool>("onTree");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("on a row of the list") << false << Qt::KeyboardModifiers();
        QTest::newRow("on a folder of the tree") << true << Qt::KeyboardModifiers();
        QTest::newRow("on a folder with Shift") << true << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void DropFromAFileManager() {
        QFETCH(bool, onTree);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        outside_.Write("NEW.csv", OneRecordDataFile("7-Jan-05"));
        outside_.Write("notes.txt", "x");
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(Path(outside_ / "NEW.csv")),
                      QUrl::fromLocalFile(Path(outside_ / "notes.txt"))});
        const std::filesystem::path into = onTree ? data_ / "sub" : data_.Path();
        QWidget* target = onTree ? window.frame->Tree().viewport() : window.Report()->viewport();
        const QPoint point = onTree ? window.FolderPoint(data_ / "sub") : window.RowPoint(1);
        QCOMPARE(DragAndDrop(target, point, mime, modifiers), Qt::CopyAction);
        QTRY_VERIFY(std::filesystem::exists(into / "NEW.csv"));
        QTRY_VERIFY(!window.frame->IsTransferring());
        QCOMPARE(tessaly::test::ReadFile(into / "NEW.csv"), OneRecordDataFile("7-Jan-05"));
        QVERIFY(std::filesystem::exists(outside_ / "NEW.csv"));
        QVERIFY(!std::filesystem::exists(into / "notes.txt"));
        QCOMPARE(window.List().Model().rowCount(), onTree ? 2 : 3);

        // Rows dropped back on their own list, or files on their own folder, are refused.
        QMimeData own;
        own.setUrls({QUrl::fromLocalFile(Path(data_ / "AA.csv"))});
        QCOMPARE(DragAndDrop(window.Report()->viewport(), window.RowPoint(0), own), Qt::IgnoreAction);
        QCOMPARE(DragAndDrop(window.frame->Tree().viewport(), window.FolderPoint(data_.Path()), own),
                 Qt::IgnoreAction);
    }

    // Selected rows are dragged as their files' URLs; dropped on a folder of the tree they move
    // there, or are copied with Ctrl held, and a file already there is replaced only after the same
    // question Paste asks.
    void DragRowsToAFolder_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("moved");
        QTest::newRow("move") << Qt::KeyboardModifiers() << true;
        QTest::newRow("copy with Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    }
    void DragRowsToAFolder() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, moved);
        data_.Write("sub/BB.csv", "old");
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        window.ClickRow(0);
        window.ClickRow(1, Qt::ShiftModifier);
        QTreeView* report = window.Report();
        std::unique_ptr<QMimeData> mime(
            report->model()->mimeData(report->selectionModel()->selectedIndexes()));
        QCOMPARE(mime->urls(), (QList<QUrl>{QUrl::fromLocalFile(Path(data_ / "AA.csv")),
                                            QUrl::fromLocalFile(Path(data_ / "BB.csv"))}));
        QVERIFY(report->dragEnabled());

        window.messages.answers = {MessageAnswer::Yes};
        const Qt::DropAction action =
            DragAndDrop(window.frame->Tree().viewport(), window.FolderPoint(data_ / "sub"), *mime, modifiers);
        QCOMPARE(action, moved ? Qt::MoveAction : Qt::CopyAction);
        QTRY_COMPARE(window.messages.asked.size(), std::size_t{1});
        QTRY_VERIFY(!window.frame->IsTransferring());
        QCOMPARE(window.messages.asked[0],
                 std::string("File BB.csv already exists. Do you want to overwrite it?"));
        QCOMPARE(data_.Read("sub/AA.csv"), OneRecordDataFile("5-Jan-05"));
        QCOMPARE(data_.Read("sub/BB.csv"), OneRecordDataFile("6-Jan-05"));
        QCOMPARE(std::filesystem::exists(data_ / "AA.csv"), !moved);
        QCOMPARE(std::filesystem::exists(data_ / "BB.csv"), !moved);
        QCOMPARE(window.List().Model().rowCount(), moved ? 0 : 2);
    }

    // MSFT.csv and msft.csv are two securities: each has its row, and open, copy, paste and delete
    // act on the exact file.
    void FileNamesDifferingInCaseAreTwoRows() {
        data_.Write("MSFT.csv", OneRecordDataFile("3-Jan-05") + "4-Jan-05,1,2,0.5,1.5,100\n");
        data_.Write("msft.csv", OneRecordDataFile("5-Jan-05"));
        data_.Write("sub/MSFT.csv", OneRecordDataFile("1-Jan-05"));
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 4);
        const int lower = static_cast<int>(window.FileNames().indexOf(u"msft.csv"_s));
        const int upper = static_cast<int>(window.FileNames().indexOf(u"MSFT.csv"_s));
        QVERIFY(lower >= 0 && upper >= 0);
        QCOMPARE(window.List().Model().index(lower, 0).data(Qt::ToolTipRole).toString(), u"msft.csv"_s);
        window.ClickRow(lower);
        QTest::keyClick(window.Report(), Qt::Key_Return);
        QCOMPARE(window.List().DataModel().rowCount(), 1);
        window.List().SwitchDisplayMode();
        window.ClickRow(upper);
        QTest::keyClick(window.Report(), Qt::Key_Return);
        QCOMPARE(window.List().DataModel().rowCount(), 2);
        window.List().SwitchDisplayMode();

        window.ClickRow(lower);
        QTest::keyClick(window.Report(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), Path(data_ / "msft.csv") + u"\n"_s);
        QTest::mouseClick(window.frame->Tree().viewport(), Qt::LeftButton, {},
                          window.FolderPoint(data_ / "sub"));
        QTRY_COMPARE(window.FileNames(), QStringList{u"MSFT.csv"_s});
        QTest::keyClick(window.Report(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(!window.frame->IsTransferring());
        QVERIFY(window.messages.asked.empty());
        QCOMPARE(data_.Read("sub/MSFT.csv"), OneRecordDataFile("1-Jan-05"));
        QCOMPARE(data_.Read("sub/msft.csv"), OneRecordDataFile("5-Jan-05"));
        QCOMPARE(window.List().Model().rowCount(), 2);

        const int subLower = static_cast<int>(window.FileNames().indexOf(u"msft.csv"_s));
        window.ClickRow(subLower);
        window.messages.answers = {MessageAnswer::Ok};
        QTest::keyClick(window.Report(), Qt::Key_Delete);
        QVERIFY(!std::filesystem::exists(data_ / "sub/msft.csv"));
        QVERIFY(std::filesystem::exists(data_ / "sub/MSFT.csv"));
        QCOMPARE(window.FileNames(), QStringList{u"MSFT.csv"_s});
    }

    // Copy and Cut put the files on the clipboard as a file manager pastes them: URLs, the file
    // manager's copy or cut, and the paths alone as text.
    void CopyAndCutGoToAFileManager() {
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        const QStringList names = window.FileNames();
        const QString first = Path(data_ / names[0].toStdString());
        const QString second = Path(data_ / names[1].toStdString());
        const QByteArray urls =
            QUrl::fromLocalFile(first).toEncoded() + '\n' + QUrl::fromLocalFile(second).toEncoded();
        window.ClickRow(0);
        window.ClickRow(1, Qt::ShiftModifier);
        for (const auto& [key, word] :
             {std::pair{Qt::Key_C, QByteArray("copy")}, std::pair{Qt::Key_X, QByteArray("cut")}}) {
            QTest::keyClick(window.Report(), key, Qt::ControlModifier);
            const QMimeData* mime = QApplication::clipboard()->mimeData();
            QVERIFY(mime != nullptr);
            QCOMPARE(mime->text(), first + u"\n"_s + second + u"\n"_s);
            QCOMPARE(mime->urls(), (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
            QCOMPARE(mime->data(u"x-special/gnome-copied-files"_s), word + '\n' + urls);
            QVERIFY(mime->hasFormat(u"application/x-tessaly-securities"_s));
        }
    }

    // A list of paths as a file manager or a terminal puts it on the clipboard keeps every line,
    // however its lines end; such a list is always copied, never moved.
    void PastedPathListKeepsEveryLine_data() {
        QTest::addColumn<QString>("lineStart");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<bool>("lastLineEnded");
        QTest::addColumn<bool>("asUrls");
        QTest::newRow("paths") << QString() << u"\n"_s << true << false;
        QTest::newRow("last line unended") << QString() << u"\n"_s << false << false;
        QTest::newRow("CR LF") << QString() << u"\r\n"_s << true << false;
        QTest::newRow("file URLs") << u"file://"_s << u"\n"_s << false << false;
        QTest::newRow("URL list only") << QString() << QString() << false << true;
    }
    void PastedPathListKeepsEveryLine() {
        QFETCH(QString, lineStart);
        QFETCH(QString, lineEnd);
        QFETCH(bool, lastLineEnded);
        QFETCH(bool, asUrls);
        QString text;
        QList<QUrl> urls;
        for (const char* name : {"X1.csv", "X2.csv", "X3.csv"}) {
            const QString path = Path(outside_.Write(name, OneRecordDataFile("5-Jan-05")));
            text += lineStart + path + lineEnd;
            urls.append(QUrl::fromLocalFile(path));
        }
        if (!lastLineEnded)
            text.chop(lineEnd.size());
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        auto* clipboard = new QMimeData;
        if (asUrls)
            clipboard->setUrls(urls);
        else
            clipboard->setText(text);
        QApplication::clipboard()->setMimeData(clipboard);
        window.ClickRow(0);
        QTest::keyClick(window.Report(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(!window.frame->IsTransferring());
        for (const char* name : {"X1.csv", "X2.csv", "X3.csv"}) {
            QVERIFY(std::filesystem::exists(data_ / name));
            QVERIFY(std::filesystem::exists(outside_ / name));
        }
        QCOMPARE(window.List().Model().rowCount(), 5);
    }

    // The context menus hold the menu bar's own commands and submenus: the same labels and keys, and
    // the same prompt in the status bar while an item is highlighted.
    void ContextMenusOfferTheMenuBarsCommands() {
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        MainWindow& frame = *window.frame;
        QAction* remove = frame.Action(MainWindow::Command::Delete);
        window.ClickRow(0);
        const bool listMenu =
            InContextMenu(window.Report()->viewport(), window.RowPoint(0), [&](QMenu& menu) {
                QVERIFY(!menu.accessibleName().isEmpty());
                QVERIFY(menu.actions().contains(remove));
                QVERIFY(menu.actions().contains(frame.Action(MainWindow::Command::Copy)));
                QMenu* webData = nullptr;
                for (QAction* action : menu.actions())
                    if (action->menu())
                        webData = action->menu();
                QVERIFY(webData);
                QCOMPARE(webData->title(), u"&Web data"_s);
                QVERIFY(webData->actions().contains(frame.Action(MainWindow::Command::Fundamentals)));
                QTest::mouseMove(&menu, menu.actionGeometry(remove).center());
                QTRY_COMPARE(frame.statusBar()->currentMessage(), u"Delete selected security"_s);
                // A submenu's item has no prompt: the last one does not stay.
                QTest::mouseMove(&menu, menu.actionGeometry(webData->menuAction()).center());
                QTRY_COMPARE(frame.statusBar()->currentMessage(), QString());
                QTest::mouseMove(&menu, menu.actionGeometry(remove).center());
                QTRY_COMPARE(frame.statusBar()->currentMessage(), u"Delete selected security"_s);
            });
        QVERIFY(listMenu);
        QCOMPARE(frame.statusBar()->currentMessage(), QString());
        QVERIFY(std::filesystem::exists(data_ / "AA.csv"));

        // The records of one security have no commands of their own: no menu of the list there.
        QTest::keyClick(window.Report(), Qt::Key_Return);
        QTreeView* records = window.List().DataView();
        QVERIFY(records->isVisible());
        QVERIFY(!InContextMenu(records->viewport(), QPoint(20, 20), [](QMenu&) {}));

        // A right-click on a folder makes it current; its menu pastes there.
        FolderTreeView& tree = frame.Tree();
        QAction* paste = frame.Action(MainWindow::Command::Paste);
        const bool treeMenu =
            InContextMenu(tree.viewport(), window.FolderPoint(data_ / "sub"), [&](QMenu& menu) {
                QCOMPARE(tree.CurrentFolder(), Folder(data_ / "sub"));
                QVERIFY(!menu.accessibleName().isEmpty());
                QVERIFY(menu.actions().contains(paste));
                QVERIFY(menu.actions().contains(frame.Action(MainWindow::Command::Refresh)));
                QTest::mouseMove(&menu, menu.actionGeometry(paste).center());
                QTRY_COMPARE(frame.statusBar()->currentMessage(), u"Insert Clipboard contents"_s);
            });
        QVERIFY(treeMenu);
    }

    // Every menu leaves room between an item's label and its shortcut, and no label carries a
    // shortcut's text of its own.
    void MenuShortcutsKeepClearOfTheirLabels() {
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        for (QAction* top : window.frame->menuBar()->actions()) {
            QMenu* menu = top->menu();
            menu->popup(window.frame->mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            const QFontMetrics metrics(menu->font());
            for (QAction* action : menu->actions()) {
                QVERIFY2(!action->text().contains(u'\t'), qPrintable(action->text()));
                if (action->shortcut().isEmpty())
                    continue;
                const int label = metrics.horizontalAdvance(QString(action->text()).remove(u'&'));
                const int shortcut =
                    metrics.horizontalAdvance(action->shortcut().toString(QKeySequence::NativeText));
                // The label starts 30 pixels into the item, the shortcut ends 12 before its end.
                QVERIFY2(30 + label + metrics.averageCharWidth() <=
                             menu->actionGeometry(action).width() - 12 - shortcut,
                         qPrintable(action->text()));
            }
            menu->hide();
        }
    }

    // Delete names the file and asks with a Move to Trash button; the row after the one deleted is
    // selected then, or at the end the one before; Cancel keeps the file.
    void DeleteNamesTheFileAndSelectsTheNextRow() {
        data_.Write("CC.csv", OneRecordDataFile("7-Jan-05"));
        TempFolder settings;
        QSettingsProfile profile(Path(settings / "Tessaly.conf"));
        profile.WriteString("CurrentOption", "LastDirectory", Folder(data_.Path()).toStdString());
        profile.WriteInt("SecurityList", "SortColumn", 0);
        QtMessageBoxes messages;
        MainWindow frame(profile, messages, true);
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.List().Model().rowCount(), 3);
        auto* report = qobject_cast<QTreeView*>(frame.List().currentWidget());
        QTest::mouseClick(report->viewport(), Qt::LeftButton, {},
                          report->visualRect(report->model()->index(1, 0)).center());
        QString asked;
        AnswerBox(u"Move to Trash"_s, asked);
        QTest::keyClick(report, Qt::Key_Delete);
        QCOMPARE(asked, u"Move BB.csv to the trash?"_s);
        QVERIFY(!std::filesystem::exists(data_ / "BB.csv"));
        QVERIFY(std::filesystem::exists(dataHome_ / "Trash/files/BB.csv"));
        QCOMPARE(frame.List().FirstSelectedFileName(), std::string("CC.csv"));

        // The window system gives the keyboard back to the window once the box has gone.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        AnswerBox(u"Cancel"_s, asked);
        QTest::keyClick(report, Qt::Key_Delete);
        QCOMPARE(asked, u"Move CC.csv to the trash?"_s);
        QVERIFY(std::filesystem::exists(data_ / "CC.csv"));
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        AnswerBox(u"Move to Trash"_s, asked);
        QTest::keyClick(report, Qt::Key_Delete);
        QVERIFY(!std::filesystem::exists(data_ / "CC.csv"));
        QCOMPARE(frame.List().FirstSelectedFileName(), std::string("AA.csv"));
    }

    // F2 on a folder of the tree edits its name in place; Enter renames the folder on the disk and
    // the list follows it. A name already taken or one no folder can have is refused with a message
    // saying why, and the folder keeps its name.
    void F2RenamesAFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a new name") << u"renamed"_s << QString();
        QTest::newRow("a name taken") << u"taken"_s << u"already exists"_s;
        QTest::newRow("a name with a slash") << u"a/b"_s << u"cannot be a folder's name"_s;
    }
    void F2RenamesAFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        data_.Write("sub/IBM.csv", OneRecordDataFile("5-Jan-05"));
        std::filesystem::create_directory(data_ / "taken");
        ShownWindow window(data_ / "sub");
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.FileNames(), QStringList{u"IBM.csv"_s});
        FolderTreeView& tree = window.frame->Tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, window.FolderPoint(data_ / "sub"));
        QTest::keyClick(&tree, Qt::Key_F2);
        auto* editor = tree.findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), u"sub"_s);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        if (!refusal.isEmpty()) {
            QTRY_COMPARE(window.messages.asked.size(), std::size_t{1});
            QVERIFY2(QString::fromStdString(window.messages.asked[0]).contains(refusal),
                     window.messages.asked[0].c_str());
            QVERIFY(std::filesystem::exists(data_ / "sub/IBM.csv"));
            QCOMPARE(tree.CurrentFolder(), Folder(data_ / "sub"));
            return;
        }
        // The editor hands its text over once the key's event is done.
        QTRY_VERIFY(!std::filesystem::exists(data_ / "sub"));
        QVERIFY(window.messages.asked.empty());
        QVERIFY(std::filesystem::exists(data_ / "renamed/IBM.csv"));
        QCOMPARE(tree.CurrentFolder(), Folder(data_ / "renamed"));
        QCOMPARE(Path(window.List().Folder()), Folder(data_ / "renamed"));
        QTRY_COMPARE(window.FileNames(), QStringList{u"IBM.csv"_s});
    }

    // Delete on an empty folder of the tree asks, then moves it to the trash, and its parent becomes
    // current; a folder that holds anything is named as not empty and stays.
    void DeleteOfAnEmptyFolderMovesItToTheTrash() {
        std::filesystem::create_directories(data_ / "sub/empty");
        std::filesystem::create_directories(data_ / "sub/full");
        data_.Write("sub/full/IBM.csv", OneRecordDataFile("5-Jan-05"));
        ShownWindow window(data_ / "sub/empty");
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        FolderTreeView& tree = window.frame->Tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, window.FolderPoint(data_ / "sub/empty"));
        window.messages.answers = {MessageAnswer::Ok};
        QTest::keyClick(&tree, Qt::Key_Delete);
        QCOMPARE(window.messages.asked, std::vector<std::string>{"Move the folder empty to the trash?"});
        QCOMPARE(int(window.messages.shown[0].buttons), int(MessageButtons::MoveToTrashCancel));
        QVERIFY(!std::filesystem::exists(data_ / "sub/empty"));
        QVERIFY(std::filesystem::is_directory(dataHome_ / "Trash/files/empty"));
        QCOMPARE(tree.CurrentFolder(), Folder(data_ / "sub"));
        QVERIFY(!tree.IndexOfFolder(Folder(data_ / "sub/empty")).isValid());
        QCOMPARE(Path(window.List().Folder()), Folder(data_ / "sub"));

        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, window.FolderPoint(data_ / "sub/full"));
        QTest::keyClick(&tree, Qt::Key_Delete);
        QCOMPARE(window.messages.asked.size(), std::size_t{2});
        QCOMPARE(window.messages.asked[1],
                 std::string("The folder full is not empty, so it stays. Only an empty "
                             "folder can be deleted here: move or delete what it "
                             "holds first."));
        QVERIFY(std::filesystem::exists(data_ / "sub/full/IBM.csv"));
    }

private:
    TempFolder data_;
    TempFolder outside_;
    TempFolder dataHome_;
};

QTEST_MAIN(MainWindowFilesTest)
#include "mainwindow_files_test.moc"
