// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/healthfindingsmodel.h"

#include "core/datafile/calendar.h"
#include "gui/library/windowdate.h"

namespace tessaly {

namespace {

QString DateText(std::chrono::year_month_day date) {
    return WindowDateText(date);
}

} // namespace

// Flattens the results into one row per finding: a security with three findings gives three rows,
// and one with none gives no row. The reset tells attached views to reload everything.
void HealthFindingsModel::SetResults(const std::vector<SecurityHealth>& results) {
    beginResetModel();
    rows_.clear();
    for (const SecurityHealth& health : results)
        for (const Finding& finding : health.findings)
            rows_.push_back({health.symbol, health.fileName, finding});
    endResetModel();
}

int HealthFindingsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, and every valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HealthFindingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HealthFindingsModel::data(const QModelIndex& index, int role) const {
    // Tooltips get the same text as the cell, so a truncated detail can still be read in full. Any
    // other role gets an empty value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const Row& row = RowAt(index.row());
    switch (index.column()) {
    case SecurityColumn:
        return QString::fromStdString(row.symbol);
    case KindColumn:
        return QString::fromUtf8(FindingKindName(row.finding.kind));
    case FromColumn:
        return DateText(row.finding.first);
    case ToColumn:
        return DateText(row.finding.last);
    case DetailColumn:
        return QString::fromStdString(row.finding.detail);
    default:
        return {};
    }
}

QVariant HealthFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal headings carry text, so row headers stay empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case SecurityColumn:
        return tr("Security");
    case KindColumn:
        return tr("Kind");
    case FromColumn:
        return tr("From");
    case ToColumn:
        return tr("To");
    case DetailColumn:
        return tr("Detail");
    default:
        return {};
    }
}

} // namespace tessaly
