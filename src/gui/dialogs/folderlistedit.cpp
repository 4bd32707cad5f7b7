// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/folderlistedit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

// Builds the list and its Add/Remove buttons. The widgets are created in the initializer list, so
// the accessible names below can be set on them straight away.
FolderListEdit::FolderListEdit(const QString& what, QWidget* parent)
    : QWidget(parent)
    , list_(new QListWidget)
    , add_(new QPushButton(tr("&Add...")))
    , remove_(new QPushButton(tr("Re&move"))) {
    list_->setAccessibleName(what);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Caps the list at five text lines tall, so it stays compact in a settings page and scrolls
    // beyond that.
    list_->setMaximumHeight(list_->fontMetrics().height() * 5);
    add_->setAccessibleName(tr("Add a folder to %1").arg(what.toLower()));
    remove_->setAccessibleName(tr("Remove the selected folders from %1").arg(what.toLower()));
    // With auto-default off, a focused button does not become the dialog's default, so Enter in
    // the surrounding dialog does not trigger Add or Remove.
    add_->setAutoDefault(false);
    remove_->setAutoDefault(false);
    // Remove starts disabled because nothing is selected yet; the selection handler below turns it
    // on and off from then on.
    remove_->setEnabled(false);
    connect(add_, &QPushButton::clicked, this, &FolderListEdit::Add);
    connect(remove_, &QPushButton::clicked, this, &FolderListEdit::RemoveSelected);
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!list_->selectedItems().isEmpty()); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
}

void FolderListEdit::SetButtonTexts(const QString& add, const QString& remove) {
    add_->setText(add);
    remove_->setText(remove);
}

QStringList FolderListEdit::Folders() const {
    QStringList folders;
    for (int row = 0; row < list_->count(); ++row)
        folders << list_->item(row)->text();
    return folders;
}

void FolderListEdit::SetFolders(const QStringList& folders) {
    // Replaces the whole list without emitting Changed and without removing duplicates, so the
    // caller gets back exactly what it passed in.
    list_->clear();
    list_->addItems(folders);
}

void FolderListEdit::Add() {
    // The picker is a replaceable function (the desktop dialog by default), which lets a test
    // supply the answer. An empty result means the user cancelled.
    const QString picked = pickFolder_(this, tr("Add Folder"), QDir::homePath());
    if (picked.isEmpty())
        return;
    // Normalises the path first, so "/data/a/" and "/data/a" compare equal in the duplicate check
    // that follows.
    const QString folder = QDir::cleanPath(picked);
    // A folder already in the list is skipped silently, and Changed fires only when a row was
    // really added.
    if (!Folders().contains(folder)) {
        list_->addItem(folder);
        Q_EMIT Changed();
    }
}

void FolderListEdit::RemoveSelected() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting a QListWidgetItem also takes it out of its list, so this both removes and frees the
    // selected rows before Changed is emitted once.
    qDeleteAll(selected);
    Q_EMIT Changed();
}

} // namespace tessaly
