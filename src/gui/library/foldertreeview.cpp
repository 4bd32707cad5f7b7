// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/foldertreeview.h"

#include "gui/library/securitylistview.h"
#include "gui/library/securitytransfer.h"
#include "gui/library/trash.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStorageInfo>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tessaly {

namespace {

// The whole table is compared as one string, so a change on any line counts as a change.
std::string ReadMountTable() {
    std::ifstream in("/proc/self/mounts");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Only this constructor sets addsRoots_ and polls the mount table. That lets RestoreLastFolder add
// a root for a folder that lies outside every shown root.
FolderTreeView::FolderTreeView(QWidget* parent)
    : FolderTreeView(UserRoots(), parent) {
    addsRoots_ = true;
    // The mount table is cheap to read; the volumes are asked again only when it has changed.
    mountTable_ = ReadMountTable();
    // Polls every 2000 ms.
    mountWatch_.setInterval(2000);
    connect(&mountWatch_, &QTimer::timeout, this, [this] {
        std::string table = ReadMountTable();
        if (table == mountTable_)
            return;
        mountTable_ = std::move(table);
        // FollowedRoots is used rather than UserRoots, so library folders survive a refresh caused
        // by a mount change.
        RefreshVolumes(FollowedRoots());
    });
    mountWatch_.start();
}

FolderTreeView::FolderTreeView(const std::vector<VolumeRoot>& volumes, QWidget* parent)
    : QTreeView(parent) {
    setModel(&model_);
    setHeaderHidden(true);
    // Long folder names are shown whole, with a horizontal scroll bar when the pane is narrow.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    // A double-click is handled by mouseDoubleClickEvent through ExpandFolder instead of the
    // default toggle.
    setExpandsOnDoubleClick(false);
    // F2 renames a folder in place; a volume or a library folder keeps its name.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Files are dropped on a folder, never between two.
    setDragDropMode(QAbstractItemView::DropOnly);
    // With overwrite mode a drop targets the item under the cursor, never the gap between rows.
    setDragDropOverwriteMode(true);
    setDropIndicatorShown(true);
    RefreshVolumes(volumes);
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { model_.SetImage(model_.itemFromIndex(index), true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { model_.SetImage(model_.itemFromIndex(index), false); });
    // The expand buttons follow what is known of the folders' subfolders.
    connect(&model_, &FolderTreeModel::SubfoldersProbed, this, [this] { scheduleDelayedItemsLayout(); });
    connect(&model_, &FolderTreeModel::FolderRenamed, this, &FolderTreeView::FollowRename);
    connect(&model_, &FolderTreeModel::RenameRefused, this, &FolderTreeView::RenameRefused);
}

std::vector<VolumeRoot> FolderTreeView::MountedVolumeRoots() {
    std::vector<MountedVolume> mounted;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        MountedVolume volume;
        // The mount point is kept as encoded bytes, like every other path handed to the filesystem
        // code.
        volume.mountPoint = QFile::encodeName(storage.rootPath()).toStdString();
        volume.fileSystemType = storage.fileSystemType().toStdString();
        volume.device = storage.device().toStdString();
        volume.name = storage.name().toStdString();
        volume.removable = IsRemovableDevice(volume.device);
        volume.isDirectory = QFileInfo(storage.rootPath()).isDir();
        mounted.push_back(std::move(volume));
    }
    return VolumeRoots(mounted);
}

// Home comes first as a Folder-kind root. Mounted volumes follow, except "/" and a volume mounted
// exactly at home, which would show the same folder twice.
std::vector<VolumeRoot> FolderTreeView::UserRoots() {
    const QString home = QDir::homePath();
    std::vector<VolumeRoot> roots{
        {QFile::encodeName(home).toStdString(), tr("Home").toStdString(), VolumeKind::Folder}};
    for (VolumeRoot& volume : MountedVolumeRoots())
        if (volume.mountPoint != "/" && volume.mountPoint != roots.front().mountPoint)
            roots.push_back(std::move(volume));
    return roots;
}

// A library folder is appended only when no user root has the same slash-ended path.
std::vector<VolumeRoot> FolderTreeView::FollowedRoots() const {
    std::vector<VolumeRoot> roots = UserRoots();
    for (const VolumeRoot& folder : libraryFolders_) {
        const bool shown = std::any_of(roots.begin(), roots.end(), [&](const VolumeRoot& root) {
            return FolderTreeModel::PathOf(root) == FolderTreeModel::PathOf(folder);
        });
        if (!shown)
            roots.push_back(folder);
    }
    return roots;
}

namespace {

// Whether the folder `path` (ending with "/") is `root` or lies below it.
bool IsWithin(const QString& path, const VolumeRoot& root) {
    // Both sides end with '/', so a root "/media/usb" (as "/media/usb/") does not contain
    // "/media/usb2/".
    return path.startsWith(FolderTreeModel::PathOf(root));
}

} // namespace

void FolderTreeView::AddLibraryFolder(const QString& folder) {
    const QFileInfo info(folder);
    // Empty, missing and relative paths are ignored.
    if (folder.isEmpty() || !info.isDir() || !QDir::isAbsolutePath(folder))
        return;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const VolumeRoot root{QFile::encodeName(path).toStdString(), path.toStdString(), VolumeKind::Folder};
    // A folder inside a root is reached in that root's branch, never shown a second time; a root
    // that only places a restored folder among its siblings does not hold library folders.
    const QString rootPath = FolderTreeModel::PathOf(root);
    // A folder equal to a shown root is "within" it too, so adding it again does nothing. A
    // placing root registered by RestoreLastFolder does not block folders under it.
    if (std::any_of(volumes_.begin(), volumes_.end(), [&](const VolumeRoot& shown) {
            return IsWithin(rootPath, shown) && !placingRoots_.contains(FolderTreeModel::PathOf(shown));
        }))
        return;
    // Library folders inside the new one are reached in its branch from now on.
    const std::vector<VolumeRoot> added = libraryFolders_;
    // Only shown roots that are library folders are absorbed. A mounted volume lying under the new
    // folder stays a root.
    const auto inside = [&](const VolumeRoot& shown) {
        return IsWithin(FolderTreeModel::PathOf(shown), root) &&
               std::any_of(added.begin(), added.end(), [&](const VolumeRoot& folder) {
                   return FolderTreeModel::PathOf(folder) == FolderTreeModel::PathOf(shown);
               });
    };
    std::vector<VolumeRoot> roots = volumes_;
    roots.erase(std::remove_if(roots.begin(), roots.end(), inside), roots.end());
    libraryFolders_.erase(std::remove_if(libraryFolders_.begin(), libraryFolders_.end(), inside),
                          libraryFolders_.end());
    libraryFolders_.push_back(root);
    roots.push_back(root);
    RefreshVolumes(roots);
}

void FolderTreeView::RemoveLibraryFolder(const QString& folder) {
    // Cleaned paths are compared, so "/data/x" and "/data/x/" name the same folder. A folder that
    // is not a library folder changes nothing.
    const QString path = QDir::cleanPath(folder);
    const auto same = [&](const VolumeRoot& root) {
        return root.kind == VolumeKind::Folder && QDir::cleanPath(FolderTreeModel::PathOf(root)) == path;
    };
    const auto removed = std::remove_if(libraryFolders_.begin(), libraryFolders_.end(), same);
    if (removed == libraryFolders_.end())
        return;
    libraryFolders_.erase(removed, libraryFolders_.end());
    std::vector<VolumeRoot> roots = volumes_;
    roots.erase(std::remove_if(roots.begin(), roots.end(), same), roots.end());
    RefreshVolumes(roots);
}

// Rows already shown keep their children and expansion; only missing roots are added, at the end.
void FolderTreeView::RefreshVolumes(const std::vector<VolumeRoot>& volumes) {
    volumes_ = volumes;
    QModelIndex currentRoot = currentItem_;
    // Climbs to the top-level row holding the current folder.
    while (currentRoot.parent().isValid())
        currentRoot = currentRoot.parent();
    // Rows are walked backwards so that removing one does not shift rows still to be checked. The
    // row holding the current folder is kept; MakeCurrent drops it once the current folder has
    // moved elsewhere.
    for (int row = model_.rowCount() - 1; row >= 0; --row) {
        const QString path = FolderTreeModel::PathOf(model_.index(row, 0));
        const bool mounted = std::any_of(volumes.begin(), volumes.end(), [&](const VolumeRoot& volume) {
            return FolderTreeModel::PathOf(volume) == path;
        });
        if (!mounted && !(currentRoot.isValid() && currentRoot.row() == row))
            model_.removeRow(row);
    }
    for (const VolumeRoot& volume : volumes) {
        bool shown = false;
        for (int row = 0; row < model_.rowCount() && !shown; ++row)
            shown = FolderTreeModel::PathOf(model_.index(row, 0)) == FolderTreeModel::PathOf(volume);
        if (!shown)
            model_.AddVolume(volume);
    }
}

QString FolderTreeView::RestoreLastFolder(const QString& path) {
    const QString wanted =
        path.isEmpty() || !QDir::isAbsolutePath(path) ? QDir::homePath() : QDir::cleanPath(path);
    std::vector<VolumeRoot> roots;
    for (int row = 0; row < model_.rowCount(); ++row) {
        const QModelIndex index = model_.index(row, 0);
        // Roots are built in row order, so VolumeOf's result is used directly as a row.
        roots.push_back({QFile::encodeName(FolderTreeModel::PathOf(index)).toStdString(), {}, {}});
    }
    const int root = VolumeOf(roots, QFile::encodeName(wanted).toStdString());
    // Climbs to the deepest existing ancestor, then takes its parent. For "/srv/a/b" where only
    // "/srv/a" exists, "/srv/" becomes the root, so "a" is shown among its siblings.
    if (root < 0 && addsRoots_) {
        // A folder outside home and the volumes is shown below its parent, with its siblings.
        QString existing = wanted;
        while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
            existing = QFileInfo(existing).absolutePath();
        const QString parent = existing == QDir::rootPath() ? existing : QFileInfo(existing).absolutePath();
        const QString placing = QDir::cleanPath(parent);
        placingRoots_.append(placing.endsWith(u'/') ? placing : placing + u'/');
        AddLibraryFolder(parent);
        // The recursive call cannot add another root, which keeps it from looping; the flag is
        // restored afterwards.
        addsRoots_ = false;
        RestoreLastFolder(wanted);
        addsRoots_ = true;
        return current_;
    }
    if (root < 0)
        return current_;
    // Walk down from the volume, reading each folder on the way, as far as the path still exists.
    QStandardItem* item = model_.item(root);
    // For root "/media/usb/" and wanted "/media/usb/a/b", the rest is "a/b", walked as "a" and
    // then "b".
    const QString below = wanted.mid(FolderTreeModel::PathOf(item->index()).size());
    std::vector<QStandardItem*> walk{item};
    for (const QString& name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Passing the name keeps a hidden folder on the path. The walk stops at the first name
        // that is not on the disk.
        QStandardItem* child = model_.ReadSubfolders(item, name);
        expand(item->index());
        if (!child)
            break;
        item = child;
        walk.push_back(item);
    }
    model_.ReadSubfolders(item);
    expand(item->index());
    // The deepest folder that can be made current becomes the current folder.
    for (auto step = walk.rbegin(); step != walk.rend(); ++step) {
        if (MakeCurrent((*step)->index()))
            break;
    }
    return current_;
}

void FolderTreeView::ShowItem(const QModelIndex& index) {
    setCurrentIndex(index);
    ScrollToItem(index);
}

void FolderTreeView::ScrollToItem(const QModelIndex& index) {
    scrollTo(index);
    // A deep folder's name starts far to the right; its start is brought into the pane to be read.
    const QRect item = visualRect(index);
    // When the name starts off the left edge or in the right half, the scroll puts it one
    // indentation from the left. For example, left 600 in an 800-wide pane with value 100 and
    // indentation 20 gives 680.
    if (item.left() < 0 || item.left() > viewport()->width() / 2)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + item.left() - indentation());
}

bool FolderTreeView::MakeCurrent(const QModelIndex& index) {
    const QString folder = FolderTreeModel::PathOf(index);
    // Failing to change the working folder leaves current_ unchanged and puts the selection back
    // on the previous current item.
    if (!QDir::setCurrent(folder)) {
        if (currentItem_.isValid())
            ShowItem(currentItem_);
        Q_EMIT FolderRefused(folder);
        return false;
    }
    ShowItem(index);
    current_ = folder;
    currentItem_ = index;
    // A root shows its cleaned path, so "/media/usb/" becomes "/media/usb". A folder shows its
    // name.
    title_ = FolderTreeModel::IsVolume(index) ? QDir::cleanPath(folder) : index.data().toString();
    Q_EMIT FolderSelected(current_);
    // A volume kept while it held the current folder goes now.
    if (model_.rowCount() != static_cast<int>(volumes_.size()))
        RefreshVolumes(std::vector<VolumeRoot>(volumes_));
    return true;
}

void FolderTreeView::SelectFolder(const QModelIndex& index) {
    if (index.isValid())
        MakeCurrent(index);
}

void FolderTreeView::ExpandFolder(const QModelIndex& index) {
    if (!index.isValid())
        return;
    ShowItem(index);
    QStandardItem* item = model_.itemFromIndex(index);
    // Collapsing also discards the children, so the next expansion reads the disk again.
    if (isExpanded(index)) {
        collapse(index);
        model_.DiscardSubfolders(item);
        return;
    }
    if (item->data(FolderTreeModel::ReadRole).toBool() && item->rowCount() > 0) {
        expand(index);
        return;
    }
    // The press of the double-click has normally made the folder current and listed it already.
    if (FolderTreeModel::PathOf(index) != current_ && !MakeCurrent(index))
        return;
    model_.ReadSubfolders(item);
    expand(index);
}

// current_ ends with '/', so current_ + name is the new folder's path.
void FolderTreeView::AddSubfolder(const QString& name) {
    const QModelIndex parent = currentItem_;
    if (!parent.isValid()) {
        RestoreLastFolder(current_ + name);
        return;
    }
    QStandardItem* item = model_.itemFromIndex(parent);
    // ReadSubfolders only searches an item that was already read. An item is added by hand when
    // the listing predates the new folder.
    QStandardItem* child = model_.ReadSubfolders(item, name);
    if (!child)
        child = model_.AddItemToTreeView(name, item);
    expand(parent);
    MakeCurrent(child->index());
}

// Only items already in the model are found. `folder` must end with '/' to equal a PathRole.
QModelIndex FolderTreeView::IndexOfFolder(const QString& folder) const {
    if (folder.isEmpty())
        return {};
    const QModelIndexList found =
        model_.match(model_.index(0, 0), FolderTreeModel::PathRole, folder, 1,
                     Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive | Qt::MatchWrap);
    return found.isEmpty() ? QModelIndex() : found.front();
}

void FolderTreeView::mousePressEvent(QMouseEvent* event) {
    // The base class runs first so that the selection is updated. A middle button only selects.
    QTreeView::mousePressEvent(event);
    // A right-click makes its folder current too, so its context menu's commands act on that folder.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        SelectFolder(index);
}

// The base handler is never called, so the left button's double-click goes only to ExpandFolder.
void FolderTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        ExpandFolder(index);
}

void FolderTreeView::keyPressEvent(QKeyEvent* event) {
    QTreeView::keyPressEvent(event);
    const QModelIndex index = currentIndex();
    // Reacts only when the key moved the current row. A refused folder sends the selection back
    // through MakeCurrent.
    if (index.isValid() && index != QModelIndex(currentItem_))
        SelectFolder(index);
}

void FolderTreeView::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    // Deferred to the next event-loop turn, so visualRect is measured after the show has been
    // processed.
    QTimer::singleShot(0, this, [this] {
        if (currentItem_.isValid())
            ScrollToItem(currentItem_);
    });
}

void FolderTreeView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    hasFocus_ = true;
    Q_EMIT FocusChanged(true);
}

void FolderTreeView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    // A menu opened from the keyboard or the menu bar leaves the commands with the tree.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason)
        return;
    hasFocus_ = false;
    Q_EMIT FocusChanged(false);
}

Qt::DropAction FolderTreeView::DropActionFor(const QDropEvent* event) const {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || !HoldsSecurityFiles(event->mimeData()))
        return Qt::IgnoreAction;
    const std::filesystem::path folder = QFile::encodeName(FolderTreeModel::PathOf(index)).toStdString();
    const std::vector<std::filesystem::path> files = SecurityFilesOf(event->mimeData()->urls());
    std::error_code error;
    // A failed equivalent call yields false, so an unreadable file counts as elsewhere. If every
    // file already lies in the target, or there are no files, the drop is ignored.
    const bool elsewhere = std::any_of(files.begin(), files.end(), [&](const std::filesystem::path& file) {
        return !std::filesystem::equivalent(file.parent_path(), folder, error);
    });
    if (!elsewhere)
        return Qt::IgnoreAction;
    const bool fromList = event->mimeData()->hasFormat(QString::fromLatin1(kTransferMimeType));
    // A move needs the program's own transfer type, a source that allows moving and no Ctrl key.
    // Anything else copies.
    const bool move = fromList && (event->possibleActions() & Qt::MoveAction) &&
                      !(event->modifiers() & Qt::ControlModifier);
    return move ? Qt::MoveAction : Qt::CopyAction;
}

void FolderTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class runs first for auto-scroll and the drop indicator; its action is then
    // overridden.
    QTreeView::dragMoveEvent(event);
    const Qt::DropAction action = DropActionFor(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void FolderTreeView::dropEvent(QDropEvent* event) {
    const Qt::DropAction action = DropActionFor(event);
    // The base dropEvent is skipped, so its cleanup is done here: stop auto-scroll, reset the
    // state and repaint away the indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    Q_EMIT SecuritiesDropped(SecurityFilesOf(event->mimeData()->urls()),
                             QFile::encodeName(FolderTreeModel::PathOf(index)).toStdString(),
                             action == Qt::MoveAction);
}

// Every root, library folders included, fails IsVolume's test, so only folders below a root are
// renamed or deleted.
bool FolderTreeView::CanEditCurrentFolder() const {
    return currentItem_.isValid() && !FolderTreeModel::IsVolume(currentItem_);
}

void FolderTreeView::RenameCurrentFolder() {
    if (CanEditCurrentFolder())
        edit(currentItem_);
}

void FolderTreeView::FollowRename(const QString& before, const QString& after) {
    if (!current_.startsWith(before))
        return;
    // Current "/data/old/x/", with before "/data/old/" and after "/data/new/", becomes
    // "/data/new/x/". MakeCurrent then moves the working folder, the title and FolderSelected to
    // the new path.
    current_ = after + current_.mid(before.size());
    if (currentItem_.isValid())
        MakeCurrent(currentItem_);
}

void FolderTreeView::DeleteCurrentFolder(MessageBoxes& messages) {
    if (!CanEditCurrentFolder())
        return;
    const QPersistentModelIndex item = currentItem_;
    // cleanPath drops the trailing '/', so "/data/old/" gives the filename "old" instead of an
    // empty one.
    const std::filesystem::path folder =
        std::filesystem::path(QFile::encodeName(QDir::cleanPath(current_)).toStdString());
    const std::string name = folder.filename().string();
    std::error_code error;
    // Only an empty folder goes on. A read error and a non-empty folder each get their own
    // warning.
    const bool empty = std::filesystem::is_empty(folder, error);
    if (error || !empty) {
        messages.Show(error ? "The folder " + folder.string() + " cannot be read: " + error.message() + "."
                            : "The folder " + name +
                                  " is not empty, so it stays. Only an empty folder can be "
                                  "deleted here: move or delete what it holds first.",
                      "", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    if (messages.Show("Move the folder " + name + " to the trash?", "", MessageButtons::MoveToTrashCancel,
                      MessageIcon::Question) != MessageAnswer::Ok)
        return;
    if (const std::optional<std::string> reason = MoveFileToTrash(folder)) {
        messages.Show("The folder " + folder.string() + " cannot be moved to the trash: " + *reason + ".", "",
                      MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // Persistent indices survive the row changes that MakeCurrent's refresh may cause. The item is
    // removed only if it still exists.
    const QPersistentModelIndex parent = item.parent();
    MakeCurrent(parent);
    if (item.isValid())
        model_.removeRow(item.row(), item.parent());
}

void FolderTreeView::PasteSecurities(SecurityListView& list, MessageBoxes& messages,
                                     SecurityTransfer& transfer) {
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* mime = clipboard->mimeData();
    if (!mime || current_.isEmpty())
        return;
    // The program's own copy first, then a file manager's URLs, then a plain list of paths.
    const QByteArray own = mime->data(QString::fromLatin1(kTransferMimeType));
    PastedText pasted = ReadPastedText(own.isEmpty() ? mime->text() : QString::fromUtf8(own));
    // When there is no own data, the URLs replace whatever the text gave.
    if (own.isEmpty() && mime->hasUrls()) {
        pasted = {};
        for (const QUrl& url : mime->urls())
            pasted.lines.append(url.toString());
    }
    if (pasted.lines.isEmpty())
        return;
    // A cut is honoured only when it is this program's own, so no foreign text can move files.
    const bool cut = !own.isEmpty() && pasted.header == QLatin1String("1");
    std::vector<std::filesystem::path> sources;
    for (const QString& line : pasted.lines)
        sources.push_back(PastedLinePath(line));
    // The callback treats the first `done` sources as handled. For example, 5 sources with 2 done
    // leave 3 on the clipboard with the same cut flag, and all 5 done clears it.
    transfer.Start(this, sources, QFile::encodeName(current_).toStdString(), cut, list, messages,
                   [sources, cut](std::size_t done) {
                       QClipboard* clipboard = QApplication::clipboard();
                       if (done == sources.size()) {
                           clipboard->clear();
                           return;
                       }
                       // The files already dealt with come off the clipboard; the rest can still be
                       // pasted.
                       const std::vector<std::filesystem::path> rest(
                           sources.begin() + static_cast<std::ptrdiff_t>(done), sources.end());
                       clipboard->setMimeData(TransferMimeData(cut, rest));
                   });
}

} // namespace tessaly
