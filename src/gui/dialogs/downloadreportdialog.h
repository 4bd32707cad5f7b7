// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/dialogs/folderpicker.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessaly {

class BackgroundTask;
class Profile;

// Opens New Security over `parent` with `symbol` filled in and `folder` as its output folder.
using NewSecurityOpener =
    std::function<void(QWidget* parent, const std::filesystem::path& folder, const QString& symbol)>;

// The Last Download Report: a summary line with how many securities of the last download run were
// updated, had no new data, were invalid symbols or failed, over one row per security with the
// symbol and an icon by how it ended, its status from the run (whole in the row's tooltip) and the
// records written. Problems come first; a click on a column heading sorts the rows by that column.
// Ctrl+C copies the selected rows as tab-separated lines, and Save... writes the whole list to a CSV
// file. The context menu of an invalid symbol moves its data file to the trash while it holds no
// record, or opens New Security with the symbol.
class DownloadReportDialog final : public QDialog {
    Q_OBJECT
public:
    // Reads the details file beside the report file (the report file alone when it is missing); a
    // missing or unreadable report gives an empty list. The dialog is sized to its rows.
    explicit DownloadReportDialog(const std::filesystem::path& reportFile, QWidget* parent = nullptr);

    // Gives the dialog the size it had when last closed and keeps its size in profile when closed.
    void KeepSizeIn(Profile& profile);

    QLabel* Summary() const { return summary_; }
    QTreeWidget* List() const { return list_; }
    QPushButton* SaveButton() const { return save_; }
    // How Save... asks for its file; the desktop's save dialog unless a test gives another.
    void SetSavePicker(SaveFilePicker picker) { pickSaveFile_ = std::move(picker); }
    // Writes the file Save... picked beside the window.
    BackgroundTask* SaveTask() const { return saving_; }
    // What the context menu's New Security... does; without it the item is off.
    void SetNewSecurityOpener(NewSecurityOpener opener) { openNewSecurity_ = std::move(opener); }
    // The context menu of the row, as it opens over the list; nullptr for a row that has none.
    QMenu* RowMenu(QTreeWidgetItem* item);
    // Sorts by a column as a click on its heading does: the sorted column again reverses the
    // direction, another column sorts ascending. The Status column sorts failures first.
    void SortByColumn(int column);
    bool SortedAscending() const { return ascending_; }

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CopySelectedRows() const;
    void ShowRowMenu(const QPoint& at);
    // The data file of a row's symbol in the run's folder; empty when there is none.
    std::filesystem::path DataFileOf(const QTreeWidgetItem& item) const;
    std::filesystem::path FolderOf(const std::filesystem::path& symbol) const;
    void MoveEmptyFileToTrash(QTreeWidgetItem* item);
    void SaveAsCsv();
    void Fill(const std::filesystem::path& reportFile);
    void FitToContent();
    std::string SortKey(int row, int column) const;
    void SwapRows(int a, int b);
    void ShowSortIndicator();

    QLabel* summary_;
    QTreeWidget* list_;
    QPushButton* save_;
    BackgroundTask* saving_;
    SaveFilePicker pickSaveFile_ = PickCsvFileToSave;
    NewSecurityOpener openNewSecurity_;
    // The one folder the run updated; empty when it named none or several.
    std::filesystem::path runFolder_;
    Profile* profile_ = nullptr;
    int sortedColumn_ = -1;
    bool ascending_ = true;
};

} // namespace tessaly
