// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/securitydatamodel.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/textfile.h"
#include "gui/library/chartseries.h"
#include "gui/library/recordnumbers.h"
#include "gui/library/windowdate.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>

namespace tessaly {

namespace {

// Six fields are read from each line; columns 1 to 4 are the prices, whose decimals set the
// precision every price is shown with.
constexpr int kDataColumns = 6;
constexpr int kVolumeColumn = 5;

// The place of a record's date field in the order of days: a damaged day keeps its month's place,
// and a field with no date comes before every date.
double DateOrder(std::string_view field) {
    // The day count since the epoch is a double so it sorts beside the numeric columns' values; an
    // unreadable field gets minus infinity.
    const auto date = ReadStoredDate(field);
    return date ? static_cast<double>(std::chrono::sys_days(*date).time_since_epoch().count())
                : -std::numeric_limits<double>::infinity();
}

} // namespace

bool SecurityDataModel::Load(const std::filesystem::path& file) {
    // Resetting around the whole read lets views drop every index at once, and the decimals start
    // again at 0 so the last file's precision does not carry over.
    beginResetModel();
    records_.clear();
    priceDecimals_ = 0;
    TextFile text(file);
    std::string line;
    bool first = true;
    // When the file cannot be opened the loop never runs, and the model ends up empty but still
    // reset.
    while (text.IsOpen() && text.ReadLine(line)) {
        // The header line and blank lines are no records.
        if (first && !StartsWithNumber(line)) {
            first = false;
            continue;
        }
        // `first` is cleared on every line, so only the very first line can be skipped as a
        // header, and only when it does not start with a number; a file with no header keeps its
        // first record.
        first = false;
        if (line.empty())
            continue;
        QStringList fields;
        for (int column = 0; column < kDataColumns; ++column) {
            const std::string_view field = Field(line, static_cast<std::size_t>(column));
            fields << QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
            // The widest price field wins: "1.5" and "2.125" make every price show 3 decimals.
            if (column > 0 && column < kVolumeColumn)
                priceDecimals_ = std::max(priceDecimals_, DecimalsOf(field));
        }
        records_.push_back(std::move(fields));
    }
    endResetModel();
    // The result tells only whether the file opened; a file with no records still gives true.
    return text.IsOpen();
}

void SecurityDataModel::Clear() {
    beginResetModel();
    records_.clear();
    priceDecimals_ = 0;
    endResetModel();
}

int SecurityDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int SecurityDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kDataColumns;
}

QVariant SecurityDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kDataColumns)
        return {};
    // Alignment is answered for every column before any text is read: the date on the left,
    // numbers on the right.
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignVCenter | (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight));
    const QString& text = records_[static_cast<std::size_t>(index.row())][index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(text, index.column());
    case StoredRole:
        return text;
    case SortRole: {
        const std::string field = text.toStdString();
        // The date sorts by its day count and the other columns by decimal value, so "9" comes
        // before "10", which a text sort would not give.
        return index.column() == 0 ? DateOrder(field) : ReadDecimal(field);
    }
    default:
        return {};
    }
}

QVariant SecurityDataModel::DisplayText(const QString& stored, int column) const {
    if (column == 0) {
        const auto date = StoredDate(stored.toStdString());
        return date ? WindowDateText(*date) : stored;
    }
    const auto value = ParseChartNumber(stored.toStdString());
    // A field that does not parse as a number is shown as stored.
    if (!value)
        return stored;
    return column == kVolumeColumn ? VolumeText(*value) : PriceText(*value, priceDecimals_);
}

QVariant SecurityDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const headers[] = {"Date", "Open", "High", "Low", "Close", "Volume"};
    // A first click on a header sorts upwards, as in the securities list.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        return static_cast<int>(Qt::AscendingOrder);
    // Header alignment matches the cells' alignment.
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignVCenter | (section == 0 ? Qt::AlignLeft : Qt::AlignRight));
    // Any other orientation, role or out-of-range section gets an empty value.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kDataColumns)
        return {};
    return QString::fromLatin1(headers[section]);
}

} // namespace tessaly
