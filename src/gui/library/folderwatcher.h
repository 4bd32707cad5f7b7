// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly {

// Tells when the files of one folder change on disk, whoever changes them. The changes of a burst (a
// download writing thousands of files) are told together, at most once in kDelayMilliseconds.
class FolderWatcher final : public QObject {
    Q_OBJECT
public:
    explicit FolderWatcher(QObject* parent = nullptr);

    // Watches `folder` for files coming and going, and its data files `names` for changes of their
    // own (the first kMaxWatchedFiles of them, so a large folder does not use up the system's watches).
    void Watch(const std::filesystem::path& folder, const std::vector<std::string>& names);
    void Stop();

    static constexpr int kDelayMilliseconds = 300;
    static constexpr std::size_t kMaxWatchedFiles = 1000;

Q_SIGNALS:
    void FolderChanged();

private:
    void Changed();

    QFileSystemWatcher watcher_;
    QTimer delay_;
};

} // namespace tessaly
