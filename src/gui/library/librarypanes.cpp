// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/librarypanes.h"

#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"

namespace tessaly {

// Forwards to the tree, whose current folder path ends with "/".
QString TreeAndListPanes::CurrentFolder() const {
    return tree_.CurrentFolder();
}

void TreeAndListPanes::AddSubfolder(const QString& name) {
    tree_.AddSubfolder(name);
}

std::filesystem::path TreeAndListPanes::ListedFolder() const {
    return list_.Folder();
}

// Only the file name identifies the row; the list's model finds and drops it, whatever folder it
// lies in.
void TreeAndListPanes::RemoveSecurityRow(const std::string& fileName) {
    list_.Model().RemoveFileRow(fileName);
}

// The folder is passed along so the list can tell whether the row belongs to the folder it shows.
void TreeAndListPanes::AddSecurityRow(const std::string& fileName, const std::filesystem::path& folder) {
    list_.AddSecurityRow(fileName, folder);
}

} // namespace tessaly
