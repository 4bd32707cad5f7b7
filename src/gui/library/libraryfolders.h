// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"

#include <QStringList>

namespace tessaly {

// The library folders the tree shows as roots: those opened with File > Open Folder and those used
// last, newest first, one a line in the settings (CurrentOption/LibraryFolders).
QStringList LoadLibraryFolders(const Profile& profile);
// Keeps `folders` as they are given, blank lines and repeats left out.
void SaveLibraryFolders(Profile& profile, const QStringList& folders);
// Puts `folder` first among the library folders; the home folder is a root of its own and is not
// kept.
void AddLibraryFolderSetting(Profile& profile, const QString& folder);

// The folders opened last, newest first, for File > Recent Folders (CurrentOption/RecentFolders).
QStringList LoadRecentFolders(const Profile& profile);
// Puts `folder` first among the recent folders; the oldest beyond the menu's length drop off.
void AddRecentFolder(Profile& profile, const QString& folder);
void ClearRecentFolders(Profile& profile);

} // namespace tessaly
