// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's context menus, made of the very commands and submenus of the menu bar.
#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"

#include <QMenu>
#include <QStatusBar>

namespace tessaly {

namespace {

// A context menu has no menu bar above it to take its items' prompts, and a submenu's own item
// sends its prompt to the menu it came from: the status bar is told here, and emptied as the menu
// closes.
void ShowPromptsIn(QMenu& menu, QStatusBar& statusBar) {
    QObject::connect(&menu, &QMenu::hovered, &statusBar,
                     [&statusBar](const QAction* action) { statusBar.showMessage(action->statusTip()); });
    QObject::connect(&menu, &QMenu::aboutToHide, &statusBar, &QStatusBar::clearMessage);
}

} // namespace

// The records of one security have no commands of their own: the list's menu is not offered there.
void MainWindow::ShowListContextMenu(const QPoint& position) {
    if (!list_->HasSelection() || list_->IsDataDisplayMode())
        return;
    UpdateCommands();
    QMenu menu(this);
    menu.setAccessibleName(tr("Security commands"));
    menu.addAction(Action(Command::Open));
    menu.addAction(Action(Command::Properties));
    menu.addSeparator();
    menu.addAction(Action(Command::Delete));
    menu.addAction(Action(Command::Copy));
    menu.addAction(Action(Command::Cut));
    menu.addSeparator();
    menu.addAction(Action(Command::Download));
    menu.addAction(Action(Command::ConvertToAscii));
    menu.addAction(Action(Command::ConvertToMetastock));
    menu.addMenu(webDataMenu_);
    ShowPromptsIn(menu, *statusBar());
    menu.exec(list_->mapToGlobal(position));
}

// A right-click has made the folder under the pointer current, so the commands act on it.
void MainWindow::ShowTreeContextMenu(const QPoint& position) {
    if (!tree_->indexAt(position).isValid())
        return;
    UpdateCommands();
    QMenu menu(this);
    menu.setAccessibleName(tr("Folder commands"));
    menu.addMenu(newMenu_);
    menu.addAction(Action(Command::Paste));
    menu.addSeparator();
    menu.addAction(Action(Command::Refresh));
    // The tree's own words for the update: it acts on the folder under the pointer.
    QAction* update = menu.addAction(tr("&Update this folder"));
    update->setStatusTip(Action(Command::UpdateLibrary)->statusTip());
    update->setEnabled(Action(Command::UpdateLibrary)->isEnabled());
    connect(update, &QAction::triggered, this, &MainWindow::UpdateLibraryFolder);
    menu.addAction(Action(Command::CheckLibrary));
    menu.addSeparator();
    // A volume or a library folder is neither renamed nor deleted from here.
    QAction* rename = menu.addAction(tr("&Rename"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setStatusTip(tr("Give the folder a new name"));
    rename->setEnabled(tree_->CanEditCurrentFolder());
    connect(rename, &QAction::triggered, tree_, &FolderTreeView::RenameCurrentFolder);
    QAction* remove = menu.addAction(tr("&Delete"));
    remove->setShortcut(QKeySequence::Delete);
    remove->setStatusTip(tr("Move the folder to the trash when it is empty"));
    remove->setEnabled(tree_->CanEditCurrentFolder());
    connect(remove, &QAction::triggered, this, [this] { tree_->DeleteCurrentFolder(messages_); });
    ShowPromptsIn(menu, *statusBar());
    menu.exec(tree_->viewport()->mapToGlobal(position));
}

} // namespace tessaly
