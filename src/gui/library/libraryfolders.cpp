// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/libraryfolders.h"

#include <QDir>

namespace tessaly {

namespace {

constexpr std::string_view kSection = "CurrentOption";
constexpr std::string_view kName = "LibraryFolders";
// Enough for a library spread over several folders and the ones used last beside them.
constexpr qsizetype kMostFolders = 12;

} // namespace

QStringList LoadLibraryFolders(const Profile& profile) {
    QStringList folders =
        QString::fromStdString(profile.GetString(kSection, kName, "")).split(QLatin1Char('\n'));
    folders.removeAll(QString());
    return folders;
}

void SaveLibraryFolders(Profile& profile, const QStringList& folders) {
    QStringList kept;
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && !kept.contains(folder))
            kept.push_back(folder);
    }
    profile.WriteString(kSection, kName, kept.mid(0, kMostFolders).join(QLatin1Char('\n')).toStdString());
}

void AddLibraryFolderSetting(Profile& profile, const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    QStringList folders = LoadLibraryFolders(profile);
    folders.removeAll(clean);
    if (!folder.isEmpty() && clean != QDir::homePath())
        folders.prepend(clean);
    SaveLibraryFolders(profile, folders);
}

} // namespace tessaly
