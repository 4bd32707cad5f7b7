// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/metastockfoldermodel.h"

#include "core/datafile/calendar.h"
#include "core/datafile/datenumber.h"
#include "gui/library/windowdate.h"

namespace tessaly {

MetaStockFolderModel::MetaStockFolderModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// A full reset makes the views and the sort proxy drop their selection and sort again.
void MetaStockFolderModel::SetRows(std::vector<MetaStockFolderRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The model is a flat table: any valid parent has no children.
int MetaStockFolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MetaStockFolderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

// A long date YYYYMMDD as the window writes dates; empty for one that names no day.
QString DateText(std::int32_t date) {
    // ToCalendarDate returns an empty optional for a number that names no day, and the cell then
    // stays blank.
    const auto day = ToCalendarDate(DateNumber{date});
    return day ? WindowDateText(*day) : QString();
}

} // namespace

QVariant MetaStockFolderModel::data(const QModelIndex& index, int role) const {
    // Only display, sort and alignment roles carry data; other roles, such as tooltips, get an
    // empty value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != kSortRole && role != Qt::TextAlignmentRole))
        return {};
    const MetaStockFolderRow& row = Row(index.row());
    // The record count is the only column that is right-aligned, like numbers usually are; every
    // other column keeps the default alignment.
    const bool number = index.column() == Records;
    if (role == Qt::TextAlignmentRole)
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    const bool sorting = role == kSortRole;
    // For the text columns, the sort role returns the same string as the display role, so they
    // sort as text.
    switch (index.column()) {
    case Symbol:
        return QString::fromStdString(row.symbol);
    case Name:
        return QString::fromStdString(row.name);
    case File:
        return QString::fromStdString(row.fileName);
    case FirstDate:
        // The raw number sorts the column, while the cell shows it in the window's date format.
        return sorting ? QVariant(row.firstDate) : QVariant(DateText(row.firstDate));
    case LastDate:
        return sorting ? QVariant(row.lastDate) : QVariant(DateText(row.lastDate));
    case Records:
        // The count is the same value for display and for sorting, widened to qulonglong for the
        // QVariant.
        return QVariant::fromValue(static_cast<qulonglong>(row.records));
    default:
        return {};
    }
}

QVariant MetaStockFolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers have text; the dialog hides the vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Symbol:
        return tr("Symbol");
    case Name:
        return tr("Name");
    case File:
        return tr("File");
    case FirstDate:
        return tr("First Date");
    case LastDate:
        return tr("Last Date");
    case Records:
        return tr("Records");
    default:
        return {};
    }
}

} // namespace tessaly
