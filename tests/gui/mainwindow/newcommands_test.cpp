// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"
#include "gui/dialogs/newfolderdialog.h"
#include "gui/dialogs/newsecuritydialog.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/dialogs/settingsdialog.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"
#include "support/fakemakerserver.h"
#include "support/foldertext.h"
#include "support/modaldialogs.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tessaly;
using tessaly::test::Folder;
using tessaly::test::TempFolder;

namespace {

// Separators come out as "-", so a whole menu compares as one list; for example, Web data, a
// separator, then Update symbol database gives {"&Web data", "-", "&Update symbol database"}.
QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

// The match is on the exact text, including the "&" mnemonic. The result is the first matching
// action's submenu, or nullptr when nothing matches or the match has no submenu.
QMenu* MenuNamed(const QList<QAction*>& actions, const QString& text) {
    for (QAction* action : actions)
        if (action->text() == text)
            return action->menu();
    return nullptr;
}

} // namespace

// The New commands and the symbol database update as the main window offers them.
class NewCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test. The window opens on LastDirectory, and that points at the fresh data
    // folder, which is why files and folders made through the window appear under data_.
    void init() {
        data_ = std::make_unique<TempFolder>();
        settings_ = std::make_unique<TempFolder>();
        profile_ = std::make_unique<QSettingsProfile>(
            QString::fromStdString((settings_->Path() / "Tessaly.conf").string()));
        profile_->WriteString("CurrentOption", "LastDirectory", Folder(data_->Path()).toStdString());
        // A fresh script means each test's check that nothing was asked sees only its own
        // questions.
        messages_ = test::ScriptedMessageBoxes();
    }
    // The profile goes first, before the settings folder that holds its file is deleted. After
    // that, teardown runs in the reverse order of creation.
    void cleanup() {
        profile_.reset();
        settings_.reset();
        data_.reset();
    }

    void MenusAndToolbarOfferTheCommands() {
        // Any non-empty host address turns the update commands on. Nothing here ever contacts it.
        profile_->WriteString("Endpoints", "MakerHost", "http://127.0.0.1:9/");
        MainWindow frame(*profile_, messages_, true);
        QMenu* file = MenuNamed(frame.menuBar()->actions(), u"&File"_s);
        QVERIFY(file);
        // New must be the first File entry, and its submenu holds Security, then Folder.
        QCOMPARE(file->actions().front()->text(), u"&New"_s);
        QMenu* fileNew = file->actions().front()->menu();
        QVERIFY(fileNew);
        QCOMPARE(Texts(fileNew->actions()), (QStringList{u"&Security..."_s, u"&Folder..."_s}));
        QCOMPARE(frame.Action(MainWindow::Command::NewSecurity)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(frame.Action(MainWindow::Command::NewSecurity)->statusTip(), u"Create a new security"_s);
        QCOMPARE(frame.Action(MainWindow::Command::NewFolder)->statusTip(), u"Create a new folder"_s);

        QMenu* tools = MenuNamed(frame.menuBar()->actions(), u"&Tools"_s);
        QVERIFY(tools);
        const QStringList toolTexts = Texts(tools->actions());
        // indexOf gives -1 when the entry is missing, so that is checked before mid takes the
        // entry, the separator and Update.
        const qsizetype web = toolTexts.indexOf(u"&Web data"_s);
        QVERIFY(web >= 0);
        QCOMPARE(toolTexts.mid(web, 3), (QStringList{u"&Web data"_s, u"-"_s, u"&Update symbol database"_s}));
        QCOMPARE(frame.Action(MainWindow::Command::UpdateSymbolDatabase)->statusTip(),
                 u"Download and update symbol lists"_s);

        // The toolbar is found by its object name. Its first button runs New Security when
        // clicked, and its arrow opens the same New submenu.
        auto* toolBar = frame.findChild<QToolBar*>(u"toolBar"_s);
        QVERIFY(toolBar);
        QCOMPARE(toolBar->actions().front(), frame.Action(MainWindow::Command::NewSecurity));
        auto* newButton = qobject_cast<QToolButton*>(toolBar->widgetForAction(toolBar->actions().front()));
        QVERIFY(newButton);
        QCOMPARE(newButton->popupMode(), QToolButton::MenuButtonPopup);
        QVERIFY(newButton->menu());
        QCOMPARE(Texts(newButton->menu()->actions()), (QStringList{u"&Security..."_s, u"&Folder..."_s}));
    }

    void NewFolderNeedsTheTreeFocus() {
        profile_->WriteString("Endpoints", "MakerHost", "http://127.0.0.1:9/");
        MainWindow frame(*profile_, messages_, true);
        frame.show();
        // Focus only takes effect on an exposed, active window. QTRY waits because focus changes
        // arrive as events, and UpdateCommands is called by hand after each change.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        frame.List().setFocus();
        QTRY_VERIFY(!frame.Tree().hasFocus());
        frame.UpdateCommands();
        QVERIFY(!frame.Action(MainWindow::Command::NewFolder)->isEnabled());
        QVERIFY(frame.Action(MainWindow::Command::NewSecurity)->isEnabled());
        QVERIFY(frame.Action(MainWindow::Command::UpdateSymbolDatabase)->isEnabled());
        frame.Tree().setFocus();
        QTRY_VERIFY(frame.Tree().hasFocus());
        frame.UpdateCommands();
        QVERIFY(frame.Action(MainWindow::Command::NewFolder)->isEnabled());
    }

    // No MakerHost is written here, so only the New commands are exercised.
    void NewSecurityAndFolderFromTheFrame() {
        MainWindow frame(*profile_, messages_, true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        bool added = false;
        // The hook must be registered before the trigger, because the dialog runs modally inside
        // it. added is set once the callback has run.
        test::WhenModalOpens<NewSecurityDialog>(
            [](NewSecurityDialog& dialog) {
                // Two lowercase symbols should give two files, named in upper case such as
                // IBM.csv, and two list rows. The rows appear later, hence QTRY.
                dialog.SymbolsEdit()->setText(u"ibm msft"_s);
                dialog.Add();
            },
            &added);
        frame.Action(MainWindow::Command::NewSecurity)->trigger();
        QVERIFY(added);
        QVERIFY(std::filesystem::exists(data_->Path() / "IBM.csv"));
        QTRY_COMPARE(frame.List().Model().rowCount(), 2);

        // New Folder is off unless the tree has focus, as the previous test shows.
        frame.activateWindow();
        frame.Tree().setFocus();
        QTRY_VERIFY(frame.Tree().hasFocus());
        frame.UpdateCommands();
        bool named = false;
        test::WhenModalOpens<NewFolderDialog>(
            [](NewFolderDialog& dialog) {
                dialog.NameEdit()->setText(u"Stocks"_s);
                dialog.Add();
            },
            &named);
        frame.Action(MainWindow::Command::NewFolder)->trigger();
        QVERIFY(named);
        // The new folder becomes current, and it holds no securities, so the list empties.
        QCOMPARE(frame.Tree().CurrentFolder(), Folder(data_->Path() / "Stocks"));
        QTRY_COMPARE(frame.List().Model().rowCount(), 0);
        QVERIFY(messages_.asked.empty());
    }

    void UpdateSymbolDatabaseStoresTheCopies() {
        test::FakeMakerServer server;
        QVERIFY(server.Start());
        // The server hands back this text, and both stored copies must equal it byte for byte.
        const std::string lists = "[Directory]\nLines=3\nMarketsNumber=1\nMarket1=NYSE\nSectorsNumber=0\n";
        server.SetSymbolDatabase(lists);
        profile_->WriteString("Endpoints", "MakerHost", server.BaseUrl());
        // The update writes into the per-user data folder: only the test's own one will do.
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const std::filesystem::path folder = UserDataFolder();
        // The trailing "/" keeps a sibling path that merely shares the prefix from counting. With
        // XDG_DATA_HOME=/tmp/x, a folder under /tmp/xy is refused.
        if (dataHome == nullptr || !folder.string().starts_with(std::string(dataHome) + "/"))
            QSKIP("needs a data folder of its own (XDG_DATA_HOME), as CTest gives it");
        // Run before the update so stale copies from an earlier run cannot pass the comparisons,
        // and after it so none are left behind.
        const auto removeCopies = [&folder] {
            std::filesystem::remove(folder / "SymbolDatabase.dta");
            std::filesystem::remove(folder / "SymbolDatabaseEx2.dta");
        };
        removeCopies();
        MainWindow frame(*profile_, messages_, true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.Action(MainWindow::Command::UpdateSymbolDatabase)->trigger();
        // The update runs beside the window, which answers meanwhile; its progress goes with it.
        QVERIFY(frame.findChild<ProgressWindow*>());
        QTRY_VERIFY(!frame.findChild<ProgressWindow*>());
        QVERIFY(messages_.asked.empty());
        QCOMPARE(test::ReadFile(folder / "SymbolDatabase.dta"), lists);
        QCOMPARE(test::ReadFile(folder / "SymbolDatabaseEx2.dta"), lists);
        QVERIFY(frame.isEnabled());
        QVERIFY(profile_->HasValue("Settings", "X")); // the progress window kept its place

        // Without a server the command is off: nothing is asked of the network and the copies stay.
        profile_->WriteString("Endpoints", "MakerHost", "");
        frame.UpdateCommands();
        QVERIFY(!frame.Action(MainWindow::Command::UpdateSymbolDatabase)->isEnabled());
        frame.Action(MainWindow::Command::UpdateSymbolDatabase)->trigger();
        QVERIFY(messages_.asked.empty());
        // Still one request: the disabled command's trigger reached neither the server nor the
        // stored copies.
        QCOMPARE(server.Requests().size(), std::size_t(1));
        QCOMPARE(test::ReadFile(folder / "SymbolDatabase.dta"), lists);
        QVERIFY(frame.isEnabled());
        removeCopies();
    }

    // Without an update server both update commands are off, and hovering one in the open Tools menu
    // says in the status bar where to set the server; once Settings has one, they are on again.
    void UpdateCommandsNeedAnUpdateServer() {
        // The profile has no MakerHost, so both update commands start off and carry the prompt as
        // their status tip.
        MainWindow frame(*profile_, messages_, true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QString prompt = u"No update server is configured: set one in Tools > Settings"_s;
        for (auto command :
             {MainWindow::Command::UpdateSymbolDatabase, MainWindow::Command::CheckForUpdates}) {
            QVERIFY(!frame.Action(command)->isEnabled());
            QCOMPARE(frame.Action(command)->statusTip(), prompt);
        }
        QMenu* tools = MenuNamed(frame.menuBar()->actions(), u"&Tools"_s);
        QVERIFY(tools);
        // A click at the centre of the Tools entry in the menu bar opens the menu. The mouse is
        // then moved over the disabled item.
        QTest::mouseClick(frame.menuBar(), Qt::LeftButton, {},
                          frame.menuBar()->actionGeometry(tools->menuAction()).center());
        QTRY_VERIFY(tools->isVisible());
        QTest::mouseMove(
            tools, tools->actionGeometry(frame.Action(MainWindow::Command::UpdateSymbolDatabase)).center());
        QTRY_COMPARE(frame.statusBar()->currentMessage(), prompt);
        // The menu is closed so it is not left open when the Settings dialog opens.
        tools->close();

        bool saved = false;
        test::WhenModalOpens<SettingsDialog>(
            [](SettingsDialog& dialog) {
                // The addresses are under Advanced, ticked with the space bar.
                QTest::keyClick(dialog.findChild<QGroupBox*>(u"Advanced"_s), Qt::Key_Space);
                // Found by object name. It is cleared so the typed address replaces any earlier
                // text.
                auto* host = dialog.findChild<QLineEdit*>(u"MakerHost"_s);
                host->clear();
                QTest::keyClicks(host, u"http://127.0.0.1:9/"_s);
                QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                                  Qt::LeftButton);
            },
            &saved);
        // Once the dialog is accepted with a host, both commands come back on. Update symbol
        // database gets its own tip back, and Check for updates gets an empty one.
        frame.Action(MainWindow::Command::Settings)->trigger();
        QVERIFY(saved);
        QVERIFY(frame.Action(MainWindow::Command::UpdateSymbolDatabase)->isEnabled());
        QVERIFY(frame.Action(MainWindow::Command::CheckForUpdates)->isEnabled());
        QCOMPARE(frame.Action(MainWindow::Command::UpdateSymbolDatabase)->statusTip(),
                 u"Download and update symbol lists"_s);
        QCOMPARE(frame.Action(MainWindow::Command::CheckForUpdates)->statusTip(), QString());
    }

private:
    // The temporary folder the window shows and writes securities and folders into.
    std::unique_ptr<TempFolder> data_;
    // Holds only the Tessaly.conf file that profile_ reads and writes.
    std::unique_ptr<TempFolder> settings_;
    std::unique_ptr<QSettingsProfile> profile_;
    test::ScriptedMessageBoxes messages_;
};

QTEST_MAIN(NewCommandsTest)
#include "newcommands_test.moc"
