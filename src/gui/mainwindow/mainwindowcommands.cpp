// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus and toolbar: every command, its texts, keys and image, and what it does.
#include "core/net/curlsession.h"
#include "core/sources/endpoints.h"
#include "core/sources/sourcesettings.h"
#include "gui/dialogs/aboutdialog.h"
#include "gui/dialogs/securitypropertiesdialog.h"
#include "gui/dialogs/settingsdialog.h"
#include "gui/dialogs/updatecheckdialog.h"
#include "gui/help/helpkey.h"
#include "gui/help/helptopic.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/libraryfolders.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/commandicons.h"
#include "gui/mainwindow/contextmenukey.h"
#include "gui/mainwindow/downloadcommands.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/style/extendedtoolbar.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

namespace tessaly {

// Menus appear on the bar in the order they are built. BuildToolBar fetches the commands created
// here and inserts into viewMenu_, so these calls must run before it.
void MainWindow::BuildMenus() {
    BuildFileMenu();
    BuildEditMenu();
    BuildViewMenu();
    BuildToolsMenu();
    BuildHelpMenu();
}

// Each time the menu opens, UpdateCommands recomputes the enabled states, so they are never
// tracked between openings. The same menu is returned so a call to addMenu can be wrapped inline.
QMenu* MainWindow::CommandMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::UpdateCommands);
    return menu;
}

// The window owns every command, so a command's prompt reaches the status bar from whichever menu
// shows it, a context menu included.
QAction* MainWindow::AddCommand(QMenu* menu, Command command, const QString& text, const QString& prompt) {
    // The action is parented to the window, so it outlives any single menu and can be shared with
    // the toolbar and the context menus.
    auto* action = new QAction(text, this);
    menu->addAction(action);
    action->setStatusTip(prompt);
    // A window-wide shortcut fires from whichever pane has focus, not only while its menu is open.
    action->setShortcutContext(Qt::WindowShortcut);
    // Assigning by key overwrites an existing entry: a second AddCommand with the same Command
    // would leave the first action in its menu, but Action() would no longer find it.
    actions_[command] = action;
    return action;
}

void MainWindow::BuildFileMenu() {
    // This gives screen readers a name for the bar itself.
    menuBar()->setAccessibleName(tr("Main menu"));
    // Qt's button for the menus that do not fit has no text of its own to be read out by.
    if (auto* more = menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
        more->setAccessibleName(tr("More menus"));
    QMenu* file = CommandMenu(menuBar()->addMenu(tr("&File")));
    QMenu* fileNew = CommandMenu(file->addMenu(tr("&New")));
    // The context menu of the folder tree reuses this submenu.
    newMenu_ = fileNew;
    QAction* newSecurity =
        AddCommand(fileNew, Command::NewSecurity, tr("&Security..."), tr("Create a new security"));
    newSecurity->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newSecurity, &QAction::triggered, this, &MainWindow::NewSecurity);
    connect(AddCommand(fileNew, Command::NewFolder, tr("&Folder..."), tr("Create a new folder")),
            &QAction::triggered, this, &MainWindow::NewFolder);
    QAction* open = AddCommand(file, Command::Open, tr("&Open"), tr("Display data for selected security"));
    // The list_ pointer is taken now, at connect time, so list_ must already exist when the menus
    // are built. The lambdas below read list_ and tree_ only when triggered.
    connect(open, &QAction::triggered, list_, &SecurityListView::ShowSecurityData);
    QAction* openFolder = AddCommand(file, Command::OpenFolder, tr("Open &Folder..."),
                                     tr("Add a folder of your library to the folder tree"));
    openFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(openFolder, &QAction::triggered, this, &MainWindow::OpenLibraryFolder);
    // This menu is not wrapped by CommandMenu. FillRecentFolders refills it each time it opens.
    recentMenu_ = file->addMenu(tr("Recent Fol&ders"));
    recentMenu_->menuAction()->setStatusTip(tr("Open a folder opened before"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentFolders);
    // This command is registered in actions_ but placed in no menu here. The icon loop in
    // BuildToolBar still reaches it.
    auto* clearRecent = new QAction(tr("&Clear Recent Folders"), this);
    clearRecent->setStatusTip(tr("Empty the list of folders opened before"));
    actions_[Command::ClearRecentFolders] = clearRecent;
    connect(clearRecent, &QAction::triggered, this, [this] {
        // When writeSettings_ is false, the click does nothing and the profile stays untouched.
        if (writeSettings_)
            ClearRecentFolders(profile_);
    });
    QAction* properties =
        AddCommand(file, Command::Properties, tr("&Properties"), tr("Display properties for the security"));
    connect(properties, &QAction::triggered, this, [this] {
        // The dialog is built from the list's current folder and its first selected file name.
        // exec is modal, so the dialog is gone before the lambda returns.
        SecurityPropertiesDialog dialog(this, list_->Folder(), list_->FirstSelectedFileName());
        dialog.exec();
    });
    file->addSeparator();
    QAction* exit = AddCommand(file, Command::Exit, tr("E&xit"), tr("Close the window and quit Tessaly"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &MainWindow::Exit);
}

void MainWindow::BuildEditMenu() {
    QMenu* edit = CommandMenu(menuBar()->addMenu(tr("&Edit")));
    QAction* remove = AddCommand(edit, Command::Delete, tr("&Delete"), tr("Delete selected security"));
    remove->setShortcut(QKeySequence::Delete);
    // Delete acts on the pane in use: the tree's folder or the list's securities.
    connect(remove, &QAction::triggered, this, [this] {
        // The choice follows focus. With the list focused, Delete removes the selected securities
        // even if the tree has a current folder.
        if (tree_->HasFocus())
            tree_->DeleteCurrentFolder(messages_);
        else
            list_->DeleteSelectedSecurities(messages_);
    });
    edit->addSeparator();
    QAction* cut =
        AddCommand(edit, Command::Cut, tr("C&ut"), tr("Cut the selection and put it on the Clipboard"));
    cut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    // The flag is the only difference between Cut and Copy: true here, false for Copy.
    connect(cut, &QAction::triggered, this, [this] { list_->CopySelectedSecurities(true); });
    QAction* copy =
        AddCommand(edit, Command::Copy, tr("&Copy"), tr("Copy the selection and put it on the Clipboard"));
    copy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    connect(copy, &QAction::triggered, this, [this] { list_->CopySelectedSecurities(false); });
    QAction* paste = AddCommand(edit, Command::Paste, tr("&Paste"), tr("Insert Clipboard contents"));
    paste->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    // Paste goes through the tree, which supplies the target folder. transfer_ is dereferenced, so
    // it must be set by the time Paste can fire.
    connect(paste, &QAction::triggered, this,
            [this] { tree_->PasteSecurities(*list_, messages_, *transfer_); });
    edit->addSeparator();
    QAction* selectAll = AddCommand(edit, Command::SelectAll, tr("&Select All"), tr("Select all items"));
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(selectAll, &QAction::triggered, list_, &SecurityListView::SelectAllSecurities);
}

void MainWindow::BuildViewMenu() {
    viewMenu_ = CommandMenu(menuBar()->addMenu(tr("&View")));
    QAction* statusBarAction =
        AddCommand(viewMenu_, Command::ToggleStatusBar, tr("&Status Bar"), tr("Show or hide the status bar"));
    statusBarAction->setCheckable(true);
    // It starts checked to match the visible status bar. Because toggled drives setVisible,
    // unchecking the action from code also hides the bar.
    statusBarAction->setChecked(true);
    connect(statusBarAction, &QAction::toggled, statusBar(), &QWidget::setVisible);

    viewMenu_->addSeparator();
    QAction* report =
        AddCommand(viewMenu_, Command::Report, tr("Last Download &Report"), tr("View last download report"));
    connect(report, &QAction::triggered, this, [this] {
        // The profile is handed over only when settings may be written; otherwise the call
        // receives nullptr.
        OpenLastDownloadReport(this, writeSettings_ ? &profile_ : nullptr, NewSecurityWith());
    });
    BuildShowAsMenu(CommandMenu(viewMenu_->addMenu(tr("Show &As"))));
    QAction* refresh = AddCommand(viewMenu_, Command::Refresh, tr("Re&fresh"),
                                  tr("Read the securities of the current folder anew"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    // Over an open security F5 brings it up to date from the quote server and redraws the chart.
    connect(refresh, &QAction::triggered, this, [this] {
        // In data display mode, F5 updates the open security. Otherwise it rereads the folder's
        // list.
        if (list_->IsDataDisplayMode())
            UpdateShownSecurity();
        else
            list_->Refresh();
    });
}

void MainWindow::BuildShowAsMenu(QMenu* showAs) {
    // A QActionGroup is exclusive by default, so checking one view type unchecks the other three.
    auto* viewTypes = new QActionGroup(this);
    // types and names are paired by index. The loop bound of 4 matches the length of both arrays.
    const std::pair<Command, SecurityListView::ViewType> types[] = {
        {Command::LargeIcons, SecurityListView::ViewType::LargeIcons},
        {Command::SmallIcons, SecurityListView::ViewType::SmallIcons},
        {Command::List, SecurityListView::ViewType::List},
        {Command::Reports, SecurityListView::ViewType::Report}};
    const QString names[] = {tr("Lar&ge Icons"), tr("S&mall Icons"), tr("&List"), tr("&Reports")};
    for (int i = 0; i < 4; ++i) {
        QAction* action = AddCommand(showAs, types[i].first, names[i], QString());
        action->setCheckable(true);
        viewTypes->addAction(action);
        const SecurityListView::ViewType type = types[i].second;
        // type is captured by value, so each action keeps its own view type.
        connect(action, &QAction::triggered, this, [this, type] { list_->SetViewType(type); });
    }
    // setChecked emits toggled, not triggered, so SetViewType is not called here. Only the mark is
    // set.
    Action(Command::Reports)->setChecked(true);
}

void MainWindow::BuildToolsMenu() {
    QMenu* tools = CommandMenu(menuBar()->addMenu(tr("&Tools")));
    QAction* download =
        AddCommand(tools, Command::Download, tr("&Download..."), tr("Download historic security data"));
    connect(download, &QAction::triggered, this, [this] {
        // The lambda acts only while UpdateCommands has last left Download enabled.
        if (!Action(Command::Download)->isEnabled())
            return;
        OpenDownloadDialog(this, *list_, profile_, writeSettings_, messages_, NewSecurityWith());
        // Runs after the modal dialog closes, so any data just downloaded shows in the open
        // security.
        list_->ReloadShownSecurity();
    });
    QAction* updateLibrary = AddCommand(
        tools, Command::UpdateLibrary, tr("Update L&ibrary"),
        tr("Bring every security of the folder and its subfolders up to date from the quote server"));
    updateLibrary->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    connect(updateLibrary, &QAction::triggered, this, &MainWindow::UpdateLibraryFolder);
    QMenu* webData = CommandMenu(tools->addMenu(tr("&Web data")));
    // The list's context menu reuses this submenu.
    webDataMenu_ = webData;
    connect(AddCommand(webData, Command::Charts, tr("&Charts"), tr("View charts for selected security")),
            &QAction::triggered, this, [this] { OpenWebPage(true); });
    connect(AddCommand(webData, Command::Fundamentals, tr("&Fundamentals"),
                       tr("View fundamental data for selected security")),
            &QAction::triggered, this, [this] { OpenWebPage(false); });
    // The conversions come before the Web data submenu.
    for (QAction* convert : {AddCommand(tools, Command::ConvertToAscii, tr("&Convert to ASCII..."),
                                        tr("Convert files to ASCII format")),
                             AddCommand(tools, Command::ConvertToMetastock, tr("Convert to &Metastock..."),
                                        tr("Convert files to MetaStock format"))})
        tools->insertAction(webData->menuAction(), convert);
    // AddCommand appended both actions after the Web data submenu. insertAction moved each one in
    // front of it, in turn, leaving ASCII before MetaStock. The connections are made through
    // Action because the loop kept no names.
    connect(Action(Command::ConvertToAscii), &QAction::triggered, this, &MainWindow::ConvertToAscii);
    connect(Action(Command::ConvertToMetastock), &QAction::triggered, this, &MainWindow::ConvertToMetastock);
    tools->addSeparator();
    connect(AddCommand(tools, Command::UpdateSymbolDatabase, tr("&Update symbol database"),
                       tr("Download and update symbol lists")),
            &QAction::triggered, this, &MainWindow::UpdateSymbolDatabaseFile);
    // An empty prompt leaves the status bar blank while the item is hovered.
    connect(AddCommand(tools, Command::CheckForUpdates, tr("C&heck for product updates"), QString()),
            &QAction::triggered, this, &MainWindow::CheckForProductUpdates);
    connect(AddCommand(tools, Command::MetaStockFolder, tr("MetaStock &Folder..."),
                       tr("List, rename and delete the securities of a MetaStock folder")),
            &QAction::triggered, this, &MainWindow::OpenMetaStockFolder);
    connect(
        AddCommand(
            tools, Command::CheckLibrary, tr("Check &Library..."),
            tr("Look for holes, unit switches, unadjusted splits and bad ticks in the folder's histories")),
        &QAction::triggered, this, &MainWindow::CheckLibrary);
    tools->addSeparator();
    connect(AddCommand(tools, Command::Settings, tr("&Settings..."),
                       tr("Set the servers Tessaly gets its quotes from")),
            &QAction::triggered, this, &MainWindow::OpenSettings);
}

void MainWindow::OpenSettings() {
    // The folder list is captured before the dialog can change it, so FollowLibraryFolders can
    // compare the old list with the new.
    const QStringList before = LoadLibraryFolders(profile_);
    SettingsDialog settings(profile_, help_, this);
    settings.SetLibraryFolder(list_->Folder());
    if (settings.exec() == QDialog::Accepted)
        FollowLibraryFolders(before);
    // This runs whether the dialog was accepted or cancelled.
    UpdateCommands();
}

void MainWindow::CheckForProductUpdates() {
    // A silent server is given up after a while; the window keeps answering meanwhile.
    const Endpoints endpoints = LoadEndpoints(profile_);
    // Connect and stall times are fixed at 10 and 15 seconds. The whole request is bounded by the
    // time limit set in the source settings.
    CurlLimits limits;
    limits.connectTimeout = std::chrono::seconds(10);
    limits.stallTimeout = std::chrono::seconds(15);
    limits.totalTimeout = LoadSourceSettings(profile_, endpoints).requestTimeLimit;
    UpdateCheckDialog updates(endpoints.makerHost, messages_, std::make_shared<CurlTransport>(limits), this);
    updates.exec();
}

void MainWindow::BuildHelpMenu() {
    // F1 opens the page of the window, dialog or pane the user works in; this window's is its own.
    SetHelpTopic(this, QStringLiteral("mainwindow.htm"));
    // Both filters watch every event of the application. They are parented to the window and are
    // removed when it is destroyed.
    QApplication::instance()->installEventFilter(new HelpKey(help_, this));
    QApplication::instance()->installEventFilter(new ContextMenuKey(this));
    QMenu* help = CommandMenu(menuBar()->addMenu(tr("&Help")));
    connect(AddCommand(help, Command::Contents, tr("&Contents"), tr("Show help files")), &QAction::triggered,
            this, [this] { help_.ShowTopic(this, QString::fromLatin1(HelpFile::kContentsTopic)); });
    help->addSeparator();
    connect(AddCommand(help, Command::About, tr("&About"),
                       tr("Display program information, version number and copyright")),
            &QAction::triggered, this, [this] {
                // The host is read from the profile each time, so a change made in Settings shows
                // at the next opening.
                AboutDialog about(this, QString::fromStdString(LoadEndpoints(profile_).makerHost));
                about.exec();
            });
}

void MainWindow::BuildToolBar() {
    auto* toolBar = new ExtendedToolBar(tr("Standard"), this);
    addToolBar(Qt::TopToolBarArea, toolBar);
    // saveState and restoreState find a toolbar by its object name, and windowshape.cpp relies on
    // them.
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(34, 32));
    QAction* newSecurity = Action(Command::NewSecurity);
    // Icon texts are the short labels shown under each toolbar icon; the menus keep their longer
    // texts.
    Action(Command::Open)->setIconText(tr("Open"));
    Action(Command::Properties)->setIconText(tr("Properties"));
    Action(Command::Delete)->setIconText(tr("Delete"));
    newSecurity->setIconText(tr("New"));
    toolBar->addAction(newSecurity);
    // The arrow beside New offers both things New can make.
    auto* newMenu = new QMenu(this);
    newMenu->addAction(newSecurity);
    newMenu->addAction(Action(Command::NewFolder));
    connect(newMenu, &QMenu::aboutToShow, this, &MainWindow::UpdateCommands);
    toolBar->AddDropDown(newSecurity, newMenu);
    toolBar->addAction(Action(Command::Open));
    toolBar->addAction(Action(Command::Properties));
    toolBar->addSeparator();
    toolBar->addAction(Action(Command::Delete));
    toolBar->addSeparator();
    // The button's short label; its tooltip gives the report's whole name.
    Action(Command::Report)->setIconText(tr("Report"));
    Action(Command::Report)->setToolTip(tr("Last Download Report"));
    Action(Command::Download)->setIconText(tr("Download"));
    toolBar->addAction(Action(Command::Report));
    toolBar->addAction(Action(Command::Download));
    Action(Command::UpdateLibrary)->setIconText(tr("Update"));
    toolBar->addAction(Action(Command::UpdateLibrary));
    // Every command with an image shows it in the menus and, for the toolbar's, on its button.
    for (const auto& [command, action] : actions_)
        action->setIcon(CommandIcon(command));
    QAction* toolBarAction = toolBar->toggleViewAction();
    toolBarAction->setText(tr("&Toolbar"));
    toolBarAction->setStatusTip(tr("Show or hide the toolbar"));
    // The Toolbar toggle is placed above Status Bar, so BuildViewMenu must already have run.
    viewMenu_->insertAction(Action(Command::ToggleStatusBar), toolBarAction);
}

} // namespace tessaly
