// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace tessaly {

// The records of one security data file, as the data display of the securities list shows them:
// date, open, high, low, close and volume.
class SecurityDataModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The role of the value a column sorts by: the date as a number, the prices and volume as numbers.
    static constexpr int SortRole = Qt::UserRole;
    // The role of a field's text as the file holds it; the date column shows its date as the window
    // writes dates.
    static constexpr int FieldRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the records of `file` (opened for reading only); false when it cannot be opened.
    bool Load(const std::filesystem::path& file);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<QStringList> records_;
};

} // namespace tessaly
