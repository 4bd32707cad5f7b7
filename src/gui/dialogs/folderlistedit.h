// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/dialogs/folderpicker.h"

#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace tessaly {

// A list of folders with Add… (a folder dialog) and Remove (the selected ones), for the library
// folders and the folders of the scheduled update in Settings.
class FolderListEdit final : public QWidget {
    Q_OBJECT
public:
    // `what` names the list for the screen reader ("Library folders").
    FolderListEdit(const QString& what, QWidget* parent = nullptr);

    // Other mnemonics for the buttons, for a second list in the same dialog.
    void SetButtonTexts(const QString& add, const QString& remove);

    QStringList Folders() const;
    void SetFolders(const QStringList& folders);
    // How Add asks for a folder; the desktop's folder dialog unless set.
    void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }

    QListWidget* List() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }

Q_SIGNALS:
    void Changed();

private:
    void Add();
    void RemoveSelected();

    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    FolderPicker pickFolder_ = PickFolder;
};

} // namespace tessaly
