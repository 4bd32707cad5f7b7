// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/folderhealth.h"

#include <QAbstractTableModel>

#include <vector>

namespace tessaly {

// The findings of a health check, one row each: security, kind, first and last date, detail.
class HealthFindingsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SecurityColumn, KindColumn, FromColumn, ToColumn, DetailColumn, ColumnCount };

    struct Row {
        std::string symbol;
        std::string fileName;
        Finding finding;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void SetResults(const std::vector<SecurityHealth>& results);
    const Row& RowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Row> rows_;
};

} // namespace tessaly
