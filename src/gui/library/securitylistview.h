// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/datafile/securityrowreader.h"
#include "gui/library/folderscan.h"
#include "gui/library/folderwatcher.h"
#include "gui/library/pricechart.h"
#include "gui/library/securitydatamodel.h"
#include "gui/library/securitylistmodel.h"
#include "gui/library/securitytransfer.h"
#include "gui/tasks/backgroundtask.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessaly {

class EmptyFolderHint;

// The securities list, the right pane of the main window. A folder's rows are read by worker threads
// and added in batches as they arrive, so the window answers while a large folder is listed.
class SecurityListView final : public QStackedWidget {
    Q_OBJECT
public:
    // How the securities are shown: the View > Show As types.
    enum class ViewType { LargeIcons = 0, Report = 1, SmallIcons = 2, List = 3 };

    explicit SecurityListView(QWidget* parent = nullptr);
    ~SecurityListView() override;

    void SetViewType(ViewType type);
    ViewType CurrentViewType() const { return viewType_; }
    // Switches between the securities and the records of the first selected security; a folder
    // shown by the tree switches back.
    void SwitchDisplayMode();
    // Shows the records of the first selected security; false when there is none or it cannot be read.
    bool ShowSecurityData();
    // Shows the records of the data file `fileName` of the folder shown with the record of `date`
    // (or the first after it) selected and marked on the chart; false when the file has no row or
    // cannot be read.
    bool ShowSecurityAt(const std::string& fileName, std::chrono::year_month_day date);
    bool IsDataDisplayMode() const { return dataMode_; }
    // Leaves the data display for the list, with the security that was shown selected and the
    // keyboard on the list; Escape, Backspace and Alt+Left on the records or the chart do this.
    void ReturnToList();
    QHeaderView* header() const { return report_->header(); }
    QItemSelectionModel* selectionModel() const { return selection_; }
    SecurityDataModel& DataModel() { return dataModel_; }
    // The symbol whose records are shown; empty outside the data display.
    QString ShownSymbol() const { return shownSymbol_; }
    // The data file whose records are shown; empty outside the data display.
    std::filesystem::path ShownFile() const { return dataMode_ ? shownFile_ : std::filesystem::path(); }
    // Reads the records shown anew from their file and redraws the chart; false outside the data
    // display or when the file cannot be read.
    bool ReloadShownSecurity();
    QLabel* DataHeading() const { return dataHeading_; }
    // The records' table of the data display and the chart below it, in a splitter of their own.
    QTreeView* DataView() const { return data_; }
    PriceChart* Chart() const { return chart_; }
    QSplitter* DataSplitter() const { return dataSplitter_; }

    // Empties the list and starts listing the security data files of `folder`, which is then
    // watched: rows follow its files as other programs add, change or remove them.
    void ShowFolder(const std::filesystem::path& folder);
    // Reads the folder shown anew: rows of files gone go, new and changed files are read. The
    // selection and the scroll position stay.
    void Refresh();
    // Reads the counts of the Health column anew, beside the window: those the last check of the
    // folder kept for files that have not changed since.
    void ReloadHealth();
    // Sorts the rows by `column` (none when -1) and shows it on the header.
    void SortBy(int column, Qt::SortOrder order);
    // Shows only the rows whose symbol holds `text`, in any case; all rows when it is empty.
    void SetFilter(const QString& text);
    QString Filter() const { return filter_; }
    bool IsRowFilteredOut(int row) const;
    // Adds the row of one data file of `folder` (nothing when it cannot be read).
    void AddSecurityRow(const std::string& fileName, const std::filesystem::path& folder);
    void RemoveSecurityRows(std::string_view symbol);
    // Reads the row of the file named exactly `fileName` in the folder shown anew: it takes the place
    // of that file's row, or is added; a file that cannot be read loses its row.
    void PutSecurityRow(const std::string& fileName);
    void RemoveFileRow(const std::string& fileName) { model_.RemoveFileRow(fileName); }
    // Asks once, naming the file or the count, then moves the file of every selected row to the
    // desktop's trash, so a mistaken delete can be undone from the file manager. A file the trash
    // does not take is deleted for good only when the user agrees to it; a file that stays keeps its
    // row and is named with the reason. The row that followed the last one deleted (else the one
    // before) is selected afterwards, so the keyboard can go on.
    void DeleteSelectedSecurities(MessageBoxes& messages);
    // Puts "0" (copy) or "1" (cut) and the full path of each selected row's file on the clipboard,
    // each line ended by a line feed, beside the program's own format that marks the text as ours.
    void CopySelectedSecurities(bool cut);
    void SelectAllSecurities();
    bool HasSelection() const;
    // The real file name of the topmost selected row; empty when none is selected.
    std::string FirstSelectedFileName() const;
    // The symbols of the selected rows in list order, each preceded by one blank (" MSFT IBM").
    std::string SelectedSymbolsText() const;
    // The symbols of the selected rows, top to bottom.
    std::vector<std::string> SelectedSymbols() const;
    std::filesystem::path Folder() const { return folder_; }
    bool IsListing() const { return listing_; }
    // The hint over the list of a folder that holds no securities, while it is shown.
    const EmptyFolderHint* ShownEmptyHint() const;

    SecurityListModel& Model() { return model_; }

Q_SIGNALS:
    void ListingFinished();
    void DisplayModeChanged();
    // Data files from elsewhere were dropped on the list, to be copied into the folder shown.
    void SecuritiesDropped(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& folder, bool move);

protected:
    // Enter on the list opens the selected security, as a double-click does; data files dragged over
    // the list from elsewhere are taken in.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of building the list.
    void SetUpReportView();
    void SetUpIconView();
    void SetUpDataView();
    // Fills the records' table and the chart from the data model just loaded.
    void ShowRecords();
    void SelectShownSecurity();
    void LookUpName();
    void SortByColumn(int column);
    // Accepts a drag that brings data files of another folder, and on the drop hands them over.
    bool TakeDrop(QDropEvent* event);
    // Lists the folder shown and stamps its files beside the window, then reads the rows of those
    // files (all of them, or with `update` those new or changed since the last scan).
    void StartScan(bool update);
    void TakeScan(FolderScan scan, bool update);
    // The first listing's work beside the window: the folder watched, its files stamped and read.
    std::function<FolderScan(TaskContext&)> ListingWork(std::uint64_t listing);
    // What the workers do with each batch of rows they read for `listing`: they leave it for the
    // window's thread, and ask that thread to look at the rows waiting once, not for each batch.
    SecurityRowReader::BatchHandler ArrivalHandler(std::uint64_t listing);
    // Puts the rows that arrived from the workers into the list: at once when the last one has come
    // (or with `now`), else once as many have come as are shown (the folder's first batch at least),
    // so a large folder is added in a few large steps rather than in one step for each batch.
    void ShowArrivedRows(std::uint64_t listing, bool now);
    void FinishListing(bool update);
    void FilterRows(int first, int last);
    // The file of the row to select once `rows` (sorted) are deleted; empty when none stays shown.
    std::string RowAfterDeleting(const std::vector<int>& rows) const;
    void SelectFileRow(const std::string& fileName);
    // Shows the hint over the view shown once a folder is listed and holds no securities.
    void UpdateEmptyHint();

    SecurityListModel model_;
    SecurityDataModel dataModel_;
    QSortFilterProxyModel dataRows_;
    QItemSelectionModel* selection_;
    QTreeView* report_;
    QListView* icons_;
    EmptyFolderHint* reportHint_;
    EmptyFolderHint* iconsHint_;
    QTreeView* data_;
    QLabel* dataHeading_;
    QSplitter* dataSplitter_;
    PriceChart* chart_;
    ViewType viewType_ = ViewType::Report;
    bool dataMode_ = false;
    std::filesystem::path folder_;
    // The reader of the files a look again found new or changed (the first listing reads on the
    // scan's own readers). Each listing gets a new number, so that rows still on their way from an
    // earlier one are dropped.
    std::unique_ptr<SecurityRowReader> reader_;
    // The rows the workers have read and the list does not show yet; the workers ask the window's
    // thread to look at them once, not once for each batch.
    struct ArrivedRows {
        std::mutex mutex;
        std::vector<SecurityRow> rows;
        bool last = false;
        bool asked = false;
    };
    std::shared_ptr<ArrivedRows> arrived_;
    bool readingUpdate_ = false;
    // Rows that arrive slowly (a cold disk) are shown within kShowWithin all the same.
    QTimer showDelay_;
    static constexpr std::chrono::milliseconds kShowWithin{250};
    BackgroundTask scanTask_;
    BackgroundTask healthTask_;
    BackgroundTask nameTask_;
    std::uint64_t listingNumber_ = 0;
    bool listing_ = false;
    // A change seen while the folder was being read, to be looked at once the reading ends.
    bool refreshPending_ = false;
    FolderWatcher watcher_;
    // The last scan of the folder shown: its files when they were last listed, for telling which ones
    // changed since.
    FolderScan lastScan_;
    QString filter_;
    QString shownSymbol_;
    std::filesystem::path shownFile_;
};

} // namespace tessaly
