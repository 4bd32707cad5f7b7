// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus as the keyboard reaches them: a mnemonic for every item, none twice in a
// menu, an ellipsis on exactly the commands that ask for more, and the context menus on Shift+F10
// and the Menu key.
#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/datafiletext.h"
#include "support/shownwindow.h"
#include "support/tempfolder.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;

using namespace tessaly;
using tessaly::test::OneRecordDataFile;
using tessaly::test::ShownWindow;
using tessaly::test::TempFolder;

namespace {

// The letter after the single "&" of `text`, lower case; none when there is no mnemonic.
QChar Mnemonic(const QString& text) {
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != u'&')
            continue;
        if (text[at + 1] != u'&')
            return text[at + 1].toLower();
        ++at;
    }
    return {};
}

// Runs `check` on the menu bar's items and on every menu and submenu below it, with the menu's path.
void WalkMenus(const QString& path, const QList<QAction*>& items,
               const std::function<void(const QString&, const QList<QAction*>&)>& check) {
    check(path, items);
    for (QAction* item : items) {
        if (item->menu())
            WalkMenus(path + u" > "_s + item->text(), item->menu()->actions(), check);
    }
}

// The menu open now, if any.
QMenu* OpenPopup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void CloseAllPopups() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

class MainWindowMenusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        for (const char* name : {"IBM.csv", "MSFT.csv"})
            data_.Write(name, OneRecordDataFile("5-Jan-05"));
    }

    // Every item of every menu has a mnemonic, none used twice in one menu; the items ending in an
    // ellipsis are those that open a dialog asking for more.
    void EveryItemHasItsOwnMnemonicAndDialogsAnEllipsis() {
        ShownWindow window(data_.Path());
        QStringList withEllipsis;
        WalkMenus(u"Menu bar"_s, window.frame->menuBar()->actions(),
                  [&](const QString& path, const QList<QAction*>& items) {
                      std::set<QChar> used;
                      for (const QAction* item : items) {
                          if (item->isSeparator())
                              continue;
                          const QChar key = Mnemonic(item->text());
                          QVERIFY2(!key.isNull(), qPrintable(path + u": "_s + item->text()));
                          QVERIFY2(used.insert(key).second, qPrintable(path + u": "_s + item->text()));
                          if (item->text().endsWith(u"..."_s))
                              withEllipsis << QString(item->text()).remove(u'&');
                      }
                  });
        withEllipsis.sort();
        QCOMPARE(withEllipsis,
                 (QStringList{u"Check Library..."_s, u"Convert to ASCII..."_s, u"Convert to Metastock..."_s,
                              u"Download..."_s, u"Folder..."_s, u"MetaStock Folder..."_s, u"Open Folder..."_s,
                              u"Security..."_s, u"Settings..."_s}));
    }

    // Alt+V, A opens View > Show As; S still toggles the status bar.
    void ShowAsHasAKeyOfItsOwn() {
        ShownWindow window(data_.Path());
        window.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        QTest::keyClick(window.frame.get(), Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(OpenPopup());
        QCOMPARE(OpenPopup()->title(), u"&View"_s);
        QTest::keyClick(OpenPopup(), Qt::Key_A);
        QTRY_COMPARE(OpenPopup()->title(), u"Show &As"_s);
        CloseAllPopups();
        QVERIFY(window.frame->Action(MainWindow::Command::ToggleStatusBar)->isChecked());
    }

    // Shift+F10 and the Menu key open the context menu of the pane that has the keyboard focus, at
    // its current item.
    void MenuKeysOpenTheContextMenu_data() {
        QTest::addColumn<bool>("onTree");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Shift+F10 on the tree")
            << true << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"Folder commands"_s;
        QTest::newRow("Menu key on the tree")
            << true << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << u"Folder commands"_s;
        QTest::newRow("Shift+F10 on the list")
            << false << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << u"Security commands"_s;
        QTest::newRow("Menu key on the list")
            << false << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << u"Security commands"_s;
    }
    void MenuKeysOpenTheContextMenu() {
        QFETCH(bool, onTree);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, menu);
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        QVERIFY(QTest::qWaitForWindowExposed(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        QWidget* pane = &window.frame->Tree();
        if (!onTree) {
            window.ClickRow(1);
            pane = window.Report();
        }
        pane->setFocus(Qt::OtherFocusReason);
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QMenu* shown = OpenPopup())
                opened = shown->accessibleName();
            CloseAllPopups();
        });
        QTest::keyClick(pane, static_cast<Qt::Key>(key), modifiers);
        QCOMPARE(opened, menu);
    }

    // Tools > Web data > Charts with no browser to start says so, with the address to copy.
    void WebDataWithoutABrowserNamesTheAddress() {
        ShownWindow window(data_.Path(), {.sortedBySymbol = true});
        window.frame->SetLinkOpeners({[](const QUrl&) { return false; }, QString(), QString()});
        window.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.frame.get()));
        QTRY_COMPARE(window.List().Model().rowCount(), 2);
        window.ClickRow(0);
        QTest::keyClick(window.frame.get(), Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(OpenPopup());
        QTest::keyClick(OpenPopup(), Qt::Key_W);
        QTRY_COMPARE(OpenPopup()->title(), u"&Web data"_s);
        QTest::keyClick(OpenPopup(), Qt::Key_C);
        QTRY_COMPARE(window.messages.asked.size(), std::size_t{1});
        const std::string& told = window.messages.asked.front();
        QVERIFY2(told.starts_with("No web browser could be started to show the page. To see it, copy its "
                                  "address into a browser:\n"),
                 told.c_str());
        QVERIFY2(told.find("IBM") != std::string::npos, told.c_str());
        CloseAllPopups();
    }

private:
    TempFolder data_;
};

QTEST_MAIN(MainWindowMenusTest)
#include "mainwindow_menus_test.moc"
