// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/folderwatcher.h"

#include <QFile>

namespace tessaly {

FolderWatcher::FolderWatcher(QObject* parent)
    : QObject(parent) {
    // The timer is single-shot, so the first change after a quiet spell starts one wait of
    // kDelayMilliseconds, and every change that arrives during that wait is folded into the same
    // FolderChanged.
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMilliseconds);
    // Folder events (files added, removed or renamed) and file events (contents rewritten) feed
    // the same delay, so either kind yields one signal per burst.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::Changed);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::Changed);
    connect(&delay_, &QTimer::timeout, this, &FolderWatcher::FolderChanged);
}

void FolderWatcher::Watch(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    // Clearing the old paths and any pending timeout first means a switch of folder never reports
    // a change of the folder watched before.
    Stop();
    QStringList paths{QFile::decodeName(folder.c_str())};
    // Names past kMaxWatchedFiles are left unwatched: with 1500 names the watcher holds the folder
    // and the first 1000 files, and the rest are noticed only when they come or go.
    for (std::size_t i = 0; i < names.size() && i < kMaxWatchedFiles; ++i)
        paths << QFile::decodeName((folder / names[i]).c_str());
    watcher_.addPaths(paths);
}

void FolderWatcher::Changed() {
    // The changes of a moment are told together; a long download is still followed as it goes.
    if (!delay_.isActive())
        delay_.start();
}

void FolderWatcher::Stop() {
    delay_.stop();
    // Qt warns when removePaths is given an empty list, hence the check on the next line.
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
}

} // namespace tessaly
