// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/foldertreemodel.h"

#include "gui/library/folderedits.h"
#include "gui/library/securitytransfer.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <dirent.h>

namespace tessaly {

namespace {

// Converts through QFile's file name encoding, the reverse of the decodeName used when listing, so
// a name read from the disk maps back to the same bytes when it is opened again.
std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The folders in `folder` (links to folders included), hidden ones left out but `keep`.
QStringList SubfolderNames(const std::filesystem::path& folder, const QString& keep) {
    QStringList names;
    DIR* listing = ::opendir(folder.c_str());
    // A folder that cannot be listed (gone, no access, not ready) gets no children.
    if (listing == nullptr)
        return names;
    // Reads every entry of the open listing until readdir returns null. The names come back in the
    // order the file system gives, which is why the caller sorts them.
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..")
            continue;
        if (!IsFolderEntry(listing, *entry))
            continue;
        const QString name = QFile::decodeName(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())));
        // The hidden folder is kept only when its name equals `keep` exactly. An empty `keep`
        // never equals a name that starts with '.', so the default call drops every hidden folder.
        if (name.startsWith(QLatin1Char('.')) && name != keep)
            continue;
        names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

} // namespace

// Loads the four images once from the program's resources. Every item then gets one of these
// shared icons.
FolderTreeModel::FolderTreeModel(QObject* parent)
    : QStandardItemModel(parent)
    , openFolder_(QStringLiteral(":/icons/folder-open.svg"))
    , closedFolder_(QStringLiteral(":/icons/folder-closed.svg"))
    , drive_(QStringLiteral(":/icons/drive.svg"))
    , disc_(QStringLiteral(":/icons/drive-disc.svg")) {}

// A root item starts unread, so fetchMore lists it on expansion. Its SubfoldersRole stays unset,
// so hasChildren shows an expand button until the queued probe answers.
QStandardItem* FolderTreeModel::AddVolume(const VolumeRoot& volume) {
    auto* item = new QStandardItem(QString::fromStdString(volume.label));
    item->setData(PathOf(volume), PathRole);
    item->setData(static_cast<int>(volume.kind), KindRole);
    item->setData(false, ReadRole);
    // A root is not editable, so the view's F2 never opens an editor on it. setData also refuses
    // roots through IsVolume.
    item->setEditable(false);
    SetImage(item, false);
    appendRow(item);
    QueueProbe(item);
    return item;
}

// Appends '/' only when missing: "/media/usb" becomes "/media/usb/", and "/" stays "/". Child
// paths are then built by plain concatenation, and prefix tests cannot confuse "/media/usb2/" with
// "/media/usb/".
QString FolderTreeModel::PathOf(const VolumeRoot& volume) {
    const QString path = QString::fromStdString(volume.mountPoint);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QStandardItem* FolderTreeModel::AddItemToTreeView(const QString& name, QStandardItem* parent) {
    auto* item = new QStandardItem(name);
    // This relies on the parent's path ending with '/': "/data/" + "reports" gives
    // "/data/reports/".
    item->setData(parent->data(PathRole).toString() + name + QLatin1Char('/'), PathRole);
    item->setData(kFolderKind, KindRole);
    item->setData(false, ReadRole);
    item->setIcon(closedFolder_);
    parent->appendRow(item);
    QueueProbe(item);
    return item;
}

// On an item already read this only searches the existing children for `keep` and never touches
// the disk. Otherwise it lists the folder, marks the item read and appends one child per name,
// each queued for a probe.
QStandardItem* FolderTreeModel::ReadSubfolders(QStandardItem* item, const QString& keep) {
    if (item->data(ReadRole).toBool()) {
        for (int row = 0; row < item->rowCount(); ++row)
            if (item->child(row)->text() == keep)
                return item->child(row);
        return nullptr;
    }
    QStringList names = SubfolderNames(ToPath(item->data(PathRole).toString()), keep);
    // Names sort case-insensitively, and ties are broken case-sensitively so the order is fixed:
    // "apple", "Banana", "banana".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    // From now on canFetchMore is false for this item, so the view does not list it again until
    // DiscardSubfolders clears the mark.
    item->setData(true, ReadRole);
    // The real listing settles the expand button. A probe result that arrives later for this item
    // is ignored, because ProbeNext checks ReadRole.
    item->setData(!names.isEmpty(), SubfoldersRole);
    QStandardItem* kept = nullptr;
    for (const QString& name : names) {
        QStandardItem* child = AddItemToTreeView(name, item);
        if (name == keep)
            kept = child;
    }
    return kept;
}

// SubfoldersRole is left as it was, so a collapsed folder keeps its last known expand button until
// it is read again.
void FolderTreeModel::DiscardSubfolders(QStandardItem* item) {
    if (item->rowCount() > 0)
        item->removeRows(0, item->rowCount());
    item->setData(false, ReadRole);
}

// Plain folders and Folder-kind roots, such as home and library folders, follow `expanded`. Every
// other volume kind ignores `expanded` and gets the disc or drive image.
void FolderTreeModel::SetImage(QStandardItem* item, bool expanded) {
    const int kind = item->data(KindRole).toInt();
    if (kind != kFolderKind && kind != static_cast<int>(VolumeKind::Folder))
        item->setIcon(HasDiscImage(static_cast<VolumeKind>(kind)) ? disc_ : drive_);
    else
        item->setIcon(expanded ? openFolder_ : closedFolder_);
}

// An unread item answers from SubfoldersRole: an unset value gives true, so the button shows until
// the probe answers. Read items and the invisible root count their real rows, so a read folder
// with no subfolders loses its button.
bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && !parent.data(ReadRole).toBool()) {
        const QVariant known = parent.data(SubfoldersRole);
        return !known.isValid() || known.toBool();
    }
    return QStandardItemModel::hasChildren(parent);
}

void FolderTreeModel::QueueProbe(QStandardItem* item) {
    // A persistent index becomes invalid if the item is removed before the probe runs, and
    // ProbeNext then skips it.
    unprobed_.emplace_back(item->index());
    if (probeQueued_)
        return;
    // Only one zero-delay timer is pending at a time, so all items added in one event-loop turn
    // are probed as one batch.
    probeQueued_ = true;
    QTimer::singleShot(0, this, &FolderTreeModel::ProbeNext);
}

void FolderTreeModel::ProbeNext() {
    // The flag is cleared first so that items added from here on schedule a new timer. If a probe
    // is still running, unprobed_ is kept and the finishing callback calls ProbeNext again.
    probeQueued_ = false;
    if (probe_.IsRunning() || unprobed_.empty())
        return;
    std::vector<QPersistentModelIndex> items;
    std::vector<std::filesystem::path> folders;
    for (const QPersistentModelIndex& index : unprobed_) {
        // `items` and `folders` stay parallel by position: the nth result belongs to items[n].
        if (!index.isValid())
            continue;
        items.push_back(index);
        folders.push_back(ToPath(PathOf(index)));
    }
    unprobed_.clear();
    // The work lambda captures only paths, never model items. The result lambda receives one char
    // per folder probed.
    probe_.Start<std::vector<char>>(
        [folders](TaskContext& context) {
            std::vector<char> found;
            for (const std::filesystem::path& folder : folders) {
                if (context.Cancelled())
                    break;
                // HasVisibleSubfolder gets the cancel check, so a long listing can stop early. A
                // cancelled run returns fewer results than `items`.
                found.push_back(HasVisibleSubfolder(folder, [&context] { return context.Cancelled(); }) ? 1
                                                                                                        : 0);
            }
            return found;
        },
        [this, items](const std::vector<char>& found) {
            // The loop is bounded by found.size(), so items left unprobed after a cancel keep
            // SubfoldersRole unset.
            for (std::size_t at = 0; at < found.size(); ++at) {
                // A folder read meanwhile knows its subfolders already.
                if (items[at].isValid() && !items[at].data(ReadRole).toBool())
                    itemFromIndex(items[at])->setData(found[at] != 0, SubfoldersRole);
            }
            Q_EMIT SubfoldersProbed();
            // Picks up the items queued while this probe was running.
            ProbeNext();
        });
}

bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only an edit of a folder's name touches the disk. Other roles and roots go to the base class
    // unchanged.
    if (role != Qt::EditRole || !index.isValid() || IsVolume(index))
        return QStandardItemModel::setData(index, value, role);
    const QString name = value.toString();
    // Returning false on an unchanged name avoids a rename call on the disk.
    if (name == index.data().toString())
        return false;
    const QString before = PathOf(index);
    if (const std::optional<std::string> refused =
            RenameFolder(ToPath(before), QFile::encodeName(name).toStdString())) {
        Q_EMIT RenameRefused(QString::fromStdString(*refused));
        return false;
    }
    QStandardItem* item = itemFromIndex(index);
    item->setText(name);
    // For "/data/old/" renamed to "new" under "/data/", this gives "/data/new/".
    const QString after = PathOf(index.parent()) + name + QLatin1Char('/');
    MovePaths(item, before, after);
    Q_EMIT FolderRenamed(before, after);
    return true;
}

void FolderTreeModel::MovePaths(QStandardItem* item, const QString& before, const QString& after) {
    // Swaps the prefix: with before "/data/old/" and after "/data/new/", a child's "/data/old/x/"
    // becomes "/data/new/x/". This relies on every descendant's path starting with `before`.
    item->setData(after + PathOf(item->index()).mid(before.size()), PathRole);
    for (int row = 0; row < item->rowCount(); ++row)
        MovePaths(item->child(row), before, after);
}

// The invisible root is never fetched; its rows are the volumes added directly.
bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    return parent.isValid() && !parent.data(ReadRole).toBool();
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
    if (QStandardItem* item = itemFromIndex(parent); item && canFetchMore(parent))
        ReadSubfolders(item);
}

QStringList FolderTreeModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions FolderTreeModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

// Any folder or root accepts the drop when HoldsSecurityFiles accepts the data. The action, row
// and column are not consulted.
bool FolderTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                      const QModelIndex& parent) const {
    return parent.isValid() && HoldsSecurityFiles(data);
}

// The view takes the drop itself: a copy may ask questions, which the window asks once the drop is over.
bool FolderTreeModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) {
    return false;
}

} // namespace tessaly
