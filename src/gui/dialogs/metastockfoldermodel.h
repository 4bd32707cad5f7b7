// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/dialogs/metastockfoldertasks.h"

#include <QAbstractTableModel>

#include <vector>

namespace tessaly {

// The securities of a MetaStock folder as a table: symbol, name, file, first date, last date and
// records. The sort role holds numbers for the dates and the record count, so they sort by value.
class MetaStockFolderModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Symbol, Name, File, FirstDate, LastDate, Records, ColumnCount };
    static constexpr int kSortRole = Qt::UserRole;

    explicit MetaStockFolderModel(QObject* parent = nullptr);

    void SetRows(std::vector<MetaStockFolderRow> rows);
    const MetaStockFolderRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<MetaStockFolderRow> rows_;
};

} // namespace tessaly
