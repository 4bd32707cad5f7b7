// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "gui/library/foldertreemodel.h"
#include "gui/library/volumes.h"

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly {

class SecurityListView;
class SecurityTransfer;

// The folder tree, the left pane of the main window: the user's home, the library folders used
// before and the volumes a file manager would show and, read on demand, their folders. A click or a key that
// moves the highlight makes a folder current, a double-click reads it anew.
class FolderTreeView final : public QTreeView {
    Q_OBJECT
public:
    // Home and the volumes of the mount table, followed as volumes come and go. A folder outside
    // them all gets a root of its own when it is restored.
    explicit FolderTreeView(QWidget* parent = nullptr);
    // Exactly the roots `volumes`.
    explicit FolderTreeView(const std::vector<VolumeRoot>& volumes, QWidget* parent = nullptr);

    // The volumes a user would see in a file manager, from the system's mount table.
    static std::vector<VolumeRoot> MountedVolumeRoots();
    // The user's home followed by the mounted volumes other than the root file system, whose system
    // folders a user never needs.
    static std::vector<VolumeRoot> UserRoots();

    // Adds `folder` as a root item, unless it is no folder or lies in a root already (then it is
    // reached in that root's branch); library folders inside it stop being roots of their own.
    void AddLibraryFolder(const QString& folder);
    // Takes away the root AddLibraryFolder added for `folder`; a root that holds the current folder
    // stays until another folder is current.
    void RemoveLibraryFolder(const QString& folder);

    // Adds the volumes the tree lacks at the end and drops the roots no longer among `volumes`,
    // except the one that holds the current folder, which goes once another folder is current.
    void RefreshVolumes(const std::vector<VolumeRoot>& volumes);

    // Opens the tree down to the deepest existing folder of `path` (the home folder when `path` is
    // empty), selects it and makes it current; returns the current folder, ending with "/".
    QString RestoreLastFolder(const QString& path);
    QString CurrentFolder() const { return current_; }
    // What the window title shows of the current folder: its name, or a volume's mount point.
    QString CurrentTitle() const { return title_; }
    // Makes the folder of `index` current and has its securities listed.
    void SelectFolder(const QModelIndex& index);
    // A double-click: collapses an expanded item and discards its subfolders; expands one that
    // still holds them; otherwise selects it, reads its subfolders and expands it.
    void ExpandFolder(const QModelIndex& index);
    // Shows the folder `name` just created in the current folder as the last child of its item,
    // and makes it current.
    void AddSubfolder(const QString& name);
    // The item of `folder` among the items read so far; invalid when there is none.
    QModelIndex IndexOfFolder(const QString& folder) const;
    FolderTreeModel& Model() { return model_; }
    // Set while the tree has the keyboard focus; a menu or popup opening does not clear it.
    bool HasFocus() const { return hasFocus_; }

    // Copies (or, for a cut of this program, moves) the security files named on the clipboard into
    // the current folder on `transfer` and adds their rows to `list`. A target is replaced only by a
    // complete copy, and a cut source is deleted only after that. The lines not dealt with stay on
    // the clipboard.
    void PasteSecurities(SecurityListView& list, MessageBoxes& messages, SecurityTransfer& transfer);

    // The current folder is one below a root, which can be renamed and deleted.
    bool CanEditCurrentFolder() const;
    // Opens the current folder's name for editing, as F2 does; the folder takes the name typed.
    void RenameCurrentFolder();
    // Moves the current folder to the desktop's trash after asking, when it is empty; a folder that
    // holds anything is named as not empty and stays. Its parent becomes current.
    void DeleteCurrentFolder(MessageBoxes& messages);

Q_SIGNALS:
    // A folder was made current; its path ends with "/".
    void FolderSelected(const QString& folder);
    // `folder` could not be made current; the previous folder stays current and selected.
    void FolderRefused(const QString& folder);
    // The keyboard focus came or went.
    void FocusChanged(bool hasFocus);
    // A folder kept its name, for the reason `message` gives.
    void RenameRefused(const QString& message);
    // Data files were dropped on the folder `folder`, to be moved there or, with `move` false, copied.
    void SecuritiesDropped(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& folder, bool move);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A key that moves the highlight (arrows, Page Up, Home, a typed name) makes its folder current.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The folder made current before the tree was laid out is scrolled into view once it is shown.
    void showEvent(QShowEvent* event) override;
    // Rows of the list dropped on a folder are moved there, or copied with Ctrl held, as file managers
    // do; data files from elsewhere are always copied.
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowItem(const QModelIndex& index);
    // Scrolls `index` into view with the start of its name inside the pane.
    void ScrollToItem(const QModelIndex& index);
    bool MakeCurrent(const QModelIndex& index);
    // What a drop at the event's place would do; IgnoreAction when it would do nothing.
    Qt::DropAction DropActionFor(const QDropEvent* event) const;
    // The roots as the mount table has them now, with the library folders added since.
    std::vector<VolumeRoot> FollowedRoots() const;
    // A renamed folder that held the current one has it listed under its new path.
    void FollowRename(const QString& before, const QString& after);

    FolderTreeModel model_;
    // The volumes last known to be mounted.
    std::vector<VolumeRoot> volumes_;
    // The roots added by AddLibraryFolder, kept when the volumes are read anew.
    std::vector<VolumeRoot> libraryFolders_;
    // The roots added to show a restored folder outside every root beside its siblings.
    QStringList placingRoots_;
    // Whether a folder outside every root is given a root of its own.
    bool addsRoots_ = false;
    QTimer mountWatch_;
    std::string mountTable_;
    QString current_;
    // The item of the current folder; invalid once it has been discarded.
    QPersistentModelIndex currentItem_;
    QString title_;
    bool hasFocus_ = false;
};

} // namespace tessaly
