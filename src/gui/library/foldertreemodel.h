// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/library/volumes.h"
#include "gui/tasks/backgroundtask.h"

#include <QIcon>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

#include <vector>

namespace tessaly {

// The items of the folder tree: volumes at the root, folders below them, read from the disk only
// on demand. Every item carries its real path, so nothing is rebuilt from the texts shown.
class FolderTreeModel final : public QStandardItemModel {
    Q_OBJECT
public:
    enum Role {
        // The item's folder, ending with "/".
        PathRole = Qt::UserRole + 1,
        // The VolumeKind of a root item; kFolderKind for a folder.
        KindRole,
        // The item's subfolders have been read (and not discarded since).
        ReadRole,
        // Whether the item's folder has subfolders a user sees; unset until looked at, which is
        // done beside the window for every item added, so a slow disk never holds the window up.
        SubfoldersRole,
    };
    static constexpr int kFolderKind = -1;

    explicit FolderTreeModel(QObject* parent = nullptr);

    QStandardItem* AddVolume(const VolumeRoot& volume);
    // Adds a folder item named `name` as the last child of `parent`, with the closed folder image.
    QStandardItem* AddItemToTreeView(const QString& name, QStandardItem* parent);
    // Reads the subfolders of `item` as its children, sorted by name; hidden folders are left out
    // unless named `keep`. Returns the child named exactly `keep`, or nullptr.
    QStandardItem* ReadSubfolders(QStandardItem* item, const QString& keep = QString());
    // Drops the children of `item`, so that they are read again at its next expansion.
    void DiscardSubfolders(QStandardItem* item);
    // Gives `item` its image: a volume its drive image, a folder the open or closed folder.
    void SetImage(QStandardItem* item, bool expanded);

    // The folder of a volume's root item, ending with "/".
    static QString PathOf(const VolumeRoot& volume);
    static QString PathOf(const QModelIndex& index) { return index.data(PathRole).toString(); }
    static bool IsVolume(const QModelIndex& index) { return index.data(KindRole).toInt() != kFolderKind; }

    // A folder not read yet shows an expand button, which reads them, when it has subfolders or
    // while that is not known yet.
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    // Editing a folder's name renames the folder on the disk; a name refused keeps the old one.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;

    // Data files are dropped on a folder as URLs; the tree's view copies or moves them there.
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    // Items were told whether they have subfolders; their expand buttons may change.
    void SubfoldersProbed();
    // A folder was renamed from `before` to `after`, both ending with "/".
    void FolderRenamed(const QString& before, const QString& after);
    // A rename was refused, for the reason `message` names.
    void RenameRefused(const QString& message);

private:
    // Looks beside the window whether the folders of the items added have subfolders.
    void QueueProbe(QStandardItem* item);
    void ProbeNext();
    // Gives `item` and the items below it the paths under `after` that were under `before`.
    static void MovePaths(QStandardItem* item, const QString& before, const QString& after);

    BackgroundTask probe_;
    std::vector<QPersistentModelIndex> unprobed_;
    bool probeQueued_ = false;
    QIcon openFolder_;
    QIcon closedFolder_;
    QIcon drive_;
    QIcon disc_;
};

} // namespace tessaly
