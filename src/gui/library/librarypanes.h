// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <filesystem>
#include <string>

namespace tessaly {

class FolderTreeView;
class SecurityListView;

// The folder tree and the securities list as the dialogs that add folders and securities see them.
class LibraryPanes {
public:
    virtual ~LibraryPanes() = default;
    // The folder selected in the tree.
    virtual QString CurrentFolder() const = 0;
    // Adds the new subfolder `name` of the current folder to the tree and selects it.
    virtual void AddSubfolder(const QString& name) = 0;
    // The folder whose securities the list shows.
    virtual std::filesystem::path ListedFolder() const = 0;
    virtual void RemoveSecurityRow(const std::string& fileName) = 0;
    virtual void AddSecurityRow(const std::string& fileName, const std::filesystem::path& folder) = 0;
};

// The panes of one window: its folder tree and its securities list.
class TreeAndListPanes final : public LibraryPanes {
public:
    TreeAndListPanes(FolderTreeView& tree, SecurityListView& list)
        : tree_(tree)
        , list_(list) {}

    QString CurrentFolder() const override;
    void AddSubfolder(const QString& name) override;
    std::filesystem::path ListedFolder() const override;
    void RemoveSecurityRow(const std::string& fileName) override;
    void AddSecurityRow(const std::string& fileName, const std::filesystem::path& folder) override;

private:
    FolderTreeView& tree_;
    SecurityListView& list_;
};

} // namespace tessaly
