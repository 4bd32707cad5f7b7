// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "gui/dialogs/folderpicker.h"
#include "gui/dialogs/metastockfoldertasks.h"
#include "gui/tasks/backgroundtask.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace tessaly {

class MetaStockFolderModel;

// "MetaStock Folder": opens a MetaStock folder and lists its securities (symbol, name, file, first
// and last date, records) in a table that sorts by any column. The selected securities can be
// renamed, deleted (several at once, after a confirmation that names their count) or lose their
// records of a date range; a security can be found by its name. Check lists what is wrong in the
// folder and Repair rebuilds it, keeping the old folder beside it. Every task goes through the
// MetaStock library beside the window, and the table shows the folder as it is afterwards; errors
// name the file and the reason. A button is enabled only when it can act. The dialog opens on the
// MetaStock folder last opened or converted into, kept in `profile`, and the dates of the record
// range start at the folder's first and last dates.
class MetaStockFolderDialog final : public QDialog {
    Q_OBJECT
public:
    MetaStockFolderDialog(MessageBoxes& messages, Profile& profile, QWidget* parent = nullptr);

    void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }
    // Puts `folder` into the folder box and opens it.
    void OpenFolder(const std::filesystem::path& folder);
    const MetaStockFolderModel& Model() const { return *model_; }
    QTableView& Table() { return *table_; }
    bool IsBusy() const { return task_.IsRunning(); }
    // The symbols of the selected rows, in the table's order.
    std::vector<std::string> SelectedSymbols() const;

protected:
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    // A task on the folder ended and the table shows its result.
    void TaskFinished();

private:
    void Browse();
    void OpenTypedFolder();
    void Rename();
    void Delete();
    void DeleteRecords();
    void Find();
    void Check();
    void Repair();
    void ShowSelected();
    void ShowFolderDates();
    void UpdateActions();
    void Run(std::function<MetaStockFolderResult()> task);
    void Apply(const MetaStockFolderResult& result);
    void SelectSymbol(const std::string& symbol);
    bool Confirm(const std::string& question);
    QWidget* BuildEditRows();

    MessageBoxes& messages_;
    Profile& profile_;
    FolderPicker pickFolder_ = PickFolder;
    std::filesystem::path folder_;
    MetaStockFolderModel* model_;
    QSortFilterProxyModel* sorted_;
    QLineEdit* folderEdit_;
    QTableView* table_;
    QLineEdit* newSymbol_;
    QLineEdit* newName_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLineEdit* findName_;
    QPushButton* browse_;
    QPushButton* open_;
    QPushButton* rename_;
    QPushButton* deleteRecords_;
    QPushButton* find_;
    QPushButton* delete_;
    QPushButton* check_;
    QPushButton* repair_;
    // The task on the folder; going away with the dialog, it waits for one still running.
    BackgroundTask task_;
};

} // namespace tessaly
