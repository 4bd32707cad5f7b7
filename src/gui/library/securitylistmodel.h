// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/securityrow.h"

#include <QAbstractTableModel>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The rows of the securities list: one a security data file of the current folder.
class SecurityListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        SymbolColumn,
        PeriodicityColumn,
        FirstDateColumn,
        LastDateColumn,
        TrendColumn,
        HealthColumn,
        ColumnCount
    };

    explicit SecurityListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // What the Trend column's header and cells explain on hovering.
    static QString TrendToolTip();
    // Text columns sort by text, the date columns by the dates they stand for ("0" first); rows
    // equal there come by symbol. The order is kept: rows added later take their places in it.
    void sort(int column, Qt::SortOrder order) override;
    // A row is dragged as the URL of its file, beside the program's own format that marks the data
    // as coming from the list; a drop decides whether the files are copied or moved.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    // The folder whose files the rows are, for the URLs of a drag.
    void SetFolder(const std::filesystem::path& folder) { folder_ = folder; }
    // The column the rows are sorted by; -1 while they are in the order they came in.
    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }

    void AddRows(std::vector<SecurityRow> rows);
    // Puts each of `rows` in place of the row of the same file name, or adds it when there is none.
    void UpdateRows(std::vector<SecurityRow> rows);
    // The row of the file named exactly `fileName`; -1 when there is none.
    int RowOfFile(const std::string& fileName) const;
    void Clear();
    // Removes every row of `symbol`, whatever the case of either.
    void RemoveSecurityRows(std::string_view symbol);
    // Removes the row of the file named exactly `fileName`.
    void RemoveFileRow(const std::string& fileName);
    // Removes every row `gone` picks, in one pass however many and wherever they are.
    void RemoveRowsWhere(const std::function<bool(const SecurityRow&)>& gone);
    // Draws the rows of `rows` with the cut image (and no others).
    void MarkCut(const std::vector<int>& rows);
    bool IsMarkedCut(int row) const;
    const SecurityRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The open findings of the folder's files at their last check, by file name; a file without a
    // count shows nothing in the Health column.
    void SetHealth(std::map<std::string, int> counts);
    // The count of a row; nullopt when it has none.
    std::optional<int> HealthOf(int row) const;

Q_SIGNALS:
    // The number of rows changed: rows came or went, or all of them were replaced.
    void CountChanged();

private:
    QVariant HealthData(int row, int role) const;
    // Appends rows; when sorted, merges them in among rows already in order (`inOrder`) or sorts all.
    void InsertRows(std::vector<SecurityRow> rows, bool inOrder);
    // Puts the rows in the order of `places`, the old place of each row in its new order.
    void Reorder(const std::vector<int>& places);
    // Removes the rows of `gone` (one flag a row) as a change of layout.
    void RemoveRowsAtOnce(const std::vector<bool>& gone);

    std::vector<SecurityRow> rows_;
    std::set<std::string> cutFiles_;
    std::map<std::string, int> health_;
    std::filesystem::path folder_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace tessaly
