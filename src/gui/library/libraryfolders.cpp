// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/libraryfolders.h"

#include <QDir>

namespace tessaly {

namespace {

constexpr std::string_view kSection = "CurrentOption";
constexpr std::string_view kName = "LibraryFolders";
// Enough for a library spread over several folders and the ones used last beside them.
constexpr qsizetype kMostFolders = 12;
constexpr std::string_view kRecentName = "RecentFolders";
constexpr qsizetype kMostRecent = 10;

// The setting is a single string with one folder per line; splitting an unset or empty value gives
// one empty entry, and removeAll drops it along with blank lines, so an unset key reads as an
// empty list.
QStringList LoadList(const Profile& profile, std::string_view name) {
    QStringList folders =
        QString::fromStdString(profile.GetString(kSection, name, "")).split(QLatin1Char('\n'));
    folders.removeAll(QString());
    return folders;
}

} // namespace

QStringList LoadLibraryFolders(const Profile& profile) {
    return LoadList(profile, kName);
}

void SaveLibraryFolders(Profile& profile, const QStringList& folders) {
    QStringList kept;
    for (const QString& folder : folders) {
        // The first occurrence wins, so a list given newest first keeps that order with later
        // repeats dropped; only the first kMostFolders (12) are then written.
        if (!folder.isEmpty() && !kept.contains(folder))
            kept.push_back(folder);
    }
    profile.WriteString(kSection, kName, kept.mid(0, kMostFolders).join(QLatin1Char('\n')).toStdString());
}

void AddLibraryFolderSetting(Profile& profile, const QString& folder) {
    // Cleaning makes "/data/x/" and "/data/x" the same entry, so one folder is never stored twice
    // under two spellings.
    const QString clean = QDir::cleanPath(folder);
    QStringList folders = LoadLibraryFolders(profile);
    // Removing before prepending moves a folder already listed to the front instead of repeating
    // it; an empty or home folder is only removed, so the list is re-saved without it.
    folders.removeAll(clean);
    if (!folder.isEmpty() && clean != QDir::homePath())
        folders.prepend(clean);
    SaveLibraryFolders(profile, folders);
}

QStringList LoadRecentFolders(const Profile& profile) {
    return LoadList(profile, kRecentName);
}

void AddRecentFolder(Profile& profile, const QString& folder) {
    // As in AddLibraryFolderSetting, the cleaned path is what is compared and stored; an empty
    // folder leaves the list untouched.
    const QString clean = QDir::cleanPath(folder);
    if (folder.isEmpty())
        return;
    QStringList folders = LoadRecentFolders(profile);
    folders.removeAll(clean);
    folders.prepend(clean);
    // Only the newest kMostRecent entries are kept: with 10 already stored, adding an eleventh
    // distinct folder drops the oldest.
    profile.WriteString(kSection, kRecentName,
                        folders.mid(0, kMostRecent).join(QLatin1Char('\n')).toStdString());
}

void ClearRecentFolders(Profile& profile) {
    // An empty value reads back through LoadList as an empty list.
    profile.WriteString(kSection, kRecentName, "");
}

} // namespace tessaly
