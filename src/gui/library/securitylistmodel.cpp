// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/securitylistmodel.h"

#include "core/datafile/datafile.h"
#include "core/datafile/securityfiles.h"
#include "gui/library/securitytransfer.h"
#include "gui/library/windowdate.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMimeData>
#include <QStyle>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tessaly {

namespace {

// What a row is ordered by in one column, taken once for each row before the sort rather than at
// each comparison: a number (a date's year, month and day, a count of findings) or a text.
struct SortKey {
    // This is filled for the date and health columns; it stays 0 for text columns, so it ties
    // there.
    std::int64_t number = 0;
    // Points into the rows' own strings for the trend and symbol columns, so the keys are good
    // only while the rows are neither moved nor changed; it stays empty for number columns.
    std::string_view text;
};

// A date that reads as none comes first; a damaged one keeps the place its parts give it.
std::int64_t DayNumber(const ListedDate& date) {
    // A missing day gets the smallest number, so it comes first ascending and last descending.
    if (!date.day)
        return std::numeric_limits<std::int64_t>::min();
    // Month and day each get a byte's room: 5 Jan 2005 gives (2005*256+1)*256+5 = 131399941, so
    // comparing the numbers compares the year first, then the month, then the day.
    return (static_cast<std::int64_t>(static_cast<int>(date.day->year())) * 256 +
            static_cast<unsigned>(date.day->month())) *
               256 +
           static_cast<unsigned>(date.day->day());
}

std::vector<SortKey> SortKeys(const std::vector<SecurityRow>& rows, int column,
                              const std::map<std::string, int>& health) {
    // There is one key per row, in the rows' order, so keys[i] belongs to rows[i].
    std::vector<SortKey> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SecurityRow& row = rows[i];
        switch (column) {
        case SecurityListModel::PeriodicityColumn:
            keys[i].text = PeriodicityText(row.periodicity);
            break;
        case SecurityListModel::FirstDateColumn:
            keys[i].number = DayNumber(row.firstDate);
            break;
        case SecurityListModel::LastDateColumn:
            keys[i].number = DayNumber(row.lastDate);
            break;
        case SecurityListModel::TrendColumn:
            keys[i].text = row.trend;
            break;
        case SecurityListModel::HealthColumn: {
            const auto found = health.find(row.fileName);
            // A file with no count gets -1, below every count, including 0.
            keys[i].number = found == health.end() ? -1 : found->second;
            break;
        }
        default:
            // The symbol column, and any column number not listed above, sorts by symbol.
            keys[i].text = row.symbol;
            break;
        }
    }
    return keys;
}

// The places of `rows` in the order of `column`, the first `inOrder` of them in that order already:
// the rest are sorted and merged in among them, which gives what a stable sort of all gives: the list
// is sorted again with each batch that arrives. Dates sort by the day they read as.
std::vector<int> SortedOrder(const std::vector<SecurityRow>& rows, int column, Qt::SortOrder sortOrder,
                             std::size_t inOrder, const std::map<std::string, int>& health) {
    std::vector<int> places(rows.size());
    // `places` starts as 0..n-1 and ends holding, at each new place, the old index of the row that
    // goes there.
    std::iota(places.begin(), places.end(), 0);
    const std::vector<SortKey> keys = SortKeys(rows, column, health);
    // Rows equal in the column come by symbol (then file name), upwards whichever way the column
    // goes, so the same rows always come in the same order.
    const auto less = [&](int a, int b) {
        const SortKey& left = keys[static_cast<std::size_t>(a)];
        const SortKey& right = keys[static_cast<std::size_t>(b)];
        // For descending order the result is inverted, but equal keys still fall through to the
        // next test rather than deciding.
        if (left.number != right.number)
            return (left.number < right.number) == (sortOrder == Qt::AscendingOrder);
        if (const int order = left.text.compare(right.text); order != 0)
            return (order < 0) == (sortOrder == Qt::AscendingOrder);
        const SecurityRow& leftRow = rows[static_cast<std::size_t>(a)];
        const SecurityRow& rightRow = rows[static_cast<std::size_t>(b)];
        // The order ends only for rows with both the same symbol and the same file name.
        if (leftRow.symbol != rightRow.symbol)
            return leftRow.symbol < rightRow.symbol;
        return leftRow.fileName < rightRow.fileName;
    };
    // The clamp keeps an inOrder larger than the row count from running past the end.
    const auto added = places.begin() + static_cast<std::ptrdiff_t>(std::min(inOrder, places.size()));
    std::stable_sort(added, places.end(), less);
    // Example: with 5 rows and inOrder 3, places 3 and 4 are sorted between themselves and then
    // merged with 0 to 2. The merge keeps the first three in their order, so they must already be
    // sorted by the same column and direction.
    std::inplace_merge(places.begin(), added, places.end(), less);
    return places;
}

// Up to this many updated rows are each found by a linear search; more rows first build a hash map
// of every file name.
constexpr std::size_t kRowsFoundOneByOne = 8;

} // namespace

SecurityListModel::SecurityListModel(QObject* parent)
    : QAbstractTableModel(parent) {
    // CountChanged follows every insertion, removal and reset. Layout changes do not trigger it,
    // so RemoveRowsAtOnce emits it itself.
    connect(this, &QAbstractItemModel::rowsInserted, this, &SecurityListModel::CountChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &SecurityListModel::CountChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &SecurityListModel::CountChanged);
}

int SecurityListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SecurityListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SecurityListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SecurityRow& row = Row(index.row());
    if (role == Qt::DecorationRole && index.column() == SymbolColumn) {
        // These function-local statics load the two icons once and share them across every call.
        static const QIcon normal(QStringLiteral(":/icons/security.svg"));
        static const QIcon cut(QStringLiteral(":/icons/security-cut.svg"));
        // The lookup is by file name, so the cut mark follows its row through sorts.
        return cutFiles_.contains(row.fileName) ? cut : normal;
    }
    // Symbols are shown in capitals; the file's own name tells MSFT.csv from msft.csv.
    if (role == Qt::ToolTipRole && index.column() == SymbolColumn)
        return QFile::decodeName(row.fileName.c_str());
    // The Trend column's cells and header give the same explanation.
    if (role == Qt::ToolTipRole && index.column() == TrendColumn)
        return TrendToolTip();
    // The Health column answers all its roles in HealthData, before the display-only filter below.
    if (index.column() == HealthColumn)
        return HealthData(index.row(), role);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case SymbolColumn:
        return QString::fromStdString(row.symbol);
    case PeriodicityColumn:
        return QString::fromLatin1(PeriodicityText(row.periodicity));
    case FirstDateColumn:
        return WindowDateText(row.firstDate);
    case LastDateColumn:
        return WindowDateText(row.lastDate);
    case TrendColumn:
        return QString::fromStdString(row.trend);
    default:
        return {};
    }
}

QString SecurityListModel::TrendToolTip() {
    return tr("Trend: the last five records, oldest first: + closed above its open, - below, = unchanged");
}

QVariant SecurityListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == TrendColumn)
        return TrendToolTip();
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const headers[] = {"Symbol",   "Periodicity", "FirstDate",
                                          "LastDate", "Trend",       "Health"};
    if (section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(headers[section]);
}

QVariant SecurityListModel::HealthData(int row, int role) const {
    const auto count = HealthOf(row);
    // A missing or zero count gives an empty value for every role, so the cell shows neither a
    // number nor an icon.
    if (!count || *count == 0)
        return {};
    if (role == Qt::DisplayRole)
        return *count;
    if (role == Qt::DecorationRole)
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // %n with the count lets a translation pick the plural form.
    if (role == Qt::ToolTipRole)
        return tr("%n open finding(s) at the last check of the library (Tools > Check Library)", "", *count);
    return {};
}

void SecurityListModel::SetHealth(std::map<std::string, int> counts) {
    // An unchanged map skips both the repaint and the re-sort.
    if (counts == health_)
        return;
    health_ = std::move(counts);
    // The whole Health column repaints, since any row's count may have changed.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, HealthColumn), index(rowCount() - 1, HealthColumn));
    // Only a sort by health depends on the counts, so other orders are left as they are.
    if (sortColumn_ == HealthColumn)
        sort(sortColumn_, sortOrder_);
}

std::optional<int> SecurityListModel::HealthOf(int row) const {
    // `row` must be a valid row; Row indexes the vector with no check.
    const auto found = health_.find(Row(row).fileName);
    if (found == health_.end())
        return std::nullopt;
    return found->second;
}

void SecurityListModel::sort(int column, Qt::SortOrder order) {
    // Out-of-range columns, -1 included, leave both the rows and the kept sort column unchanged.
    if (column < 0 || column >= ColumnCount)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    // An inOrder of 0 sorts every row afresh rather than merging.
    Reorder(SortedOrder(rows_, column, order, 0, health_));
}

void SecurityListModel::Reorder(const std::vector<int>& places) {
    // The vertical sort hint tells views that only rows moved.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<SecurityRow> sorted;
    // newPlace is `places` inverted: places [2,0,1] gives newPlace[2]=0, newPlace[0]=1 and
    // newPlace[1]=2. `places` must name every old row exactly once.
    std::vector<int> newPlace(rows_.size());
    sorted.reserve(rows_.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        newPlace[static_cast<std::size_t>(places[i])] = static_cast<int>(i);
        // Rows are moved out of rows_, which is replaced whole just after.
        sorted.push_back(std::move(rows_[static_cast<std::size_t>(places[i])]));
    }
    rows_ = std::move(sorted);
    QModelIndexList after;
    // Persistent indexes, such as a view's selection and current item, move to their rows' new
    // places, so they keep pointing at the same files.
    for (const QModelIndex& index : before)
        after.append(this->index(newPlace[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

Qt::ItemFlags SecurityListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Every valid cell can be dragged; no drop flag is added here.
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList SecurityListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), QString::fromLatin1(kTransferMimeType)};
}

QMimeData* SecurityListModel::mimeData(const QModelIndexList& indexes) const {
    // The set drops duplicate rows (there is one index per cell) and puts them in ascending order.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid())
            rows.insert(index.row());
    std::vector<std::filesystem::path> files;
    QList<QUrl> urls;
    for (int row : rows) {
        files.push_back(folder_ / Row(row).fileName);
        // The same paths go out twice: as local file URLs and as the program's own transfer text.
        urls.append(QUrl::fromLocalFile(QFile::decodeName(files.back().c_str())));
    }
    // The object is returned without a parent; a QDrag that receives it through setMimeData takes
    // ownership.
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    mime->setData(QString::fromLatin1(kTransferMimeType), TransferText(true, files).toUtf8());
    return mime;
}

Qt::DropActions SecurityListModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

void SecurityListModel::AddRows(std::vector<SecurityRow> rows) {
    // The new rows count as a batch appended after rows already in order, so they are merged in
    // among them.
    InsertRows(std::move(rows), true);
}

void SecurityListModel::InsertRows(std::vector<SecurityRow> rows, bool inOrder) {
    if (rows.empty())
        return;
    const int first = rowCount();
    // Rows are always appended at the end first, then moved by Reorder when the list is sorted.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (SecurityRow& row : rows)
        rows_.push_back(std::move(row));
    // With inOrder false the sort starts from place 0, and the whole list is sorted again.
    endInsertRows();
    // A batch is sorted and merged in among the rows when they are in order, as they are but after
    // an update changed some of them.
    if (sortColumn_ >= 0)
        Reorder(SortedOrder(rows_, sortColumn_, sortOrder_, inOrder ? static_cast<std::size_t>(first) : 0,
                            health_));
}

void SecurityListModel::UpdateRows(std::vector<SecurityRow> rows) {
    // Many rows are found by their file names at once: a look again after an update of the whole
    // library brings a new row for every file.
    std::unordered_map<std::string, int> places;
    // The map is built before any row is replaced; a replacement keeps its file name, so the
    // places stay valid through the loop.
    if (rows.size() > kRowsFoundOneByOne) {
        places.reserve(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            places.emplace(rows_[i].fileName, static_cast<int>(i));
    }
    const auto placeOf = [&](const std::string& fileName) {
        if (rows.size() <= kRowsFoundOneByOne)
            return RowOfFile(fileName);
        const auto found = places.find(fileName);
        return found == places.end() ? -1 : found->second;
    };
    std::vector<SecurityRow> added;
    bool replaced = false;
    for (SecurityRow& row : rows) {
        // A place of -1 means the file is new, and its row is kept to be added after the loop.
        const int place = placeOf(row.fileName);
        if (place < 0) {
            added.push_back(std::move(row));
            continue;
        }
        rows_[static_cast<std::size_t>(place)] = std::move(row);
        replaced = true;
        // Each replaced row repaints every column.
        Q_EMIT dataChanged(index(place, 0), index(place, ColumnCount - 1));
    }
    // When any row was replaced, the list may be out of order, so InsertRows sorts it all; with
    // only new rows it merges them in. With no new rows, a replacement alone triggers a full sort.
    if (!added.empty())
        InsertRows(std::move(added), !replaced);
    else if (replaced && sortColumn_ >= 0)
        sort(sortColumn_, sortOrder_);
}

int SecurityListModel::RowOfFile(const std::string& fileName) const {
    // The search is linear and returns the first match, with case counted.
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&](const SecurityRow& row) { return row.fileName == fileName; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void SecurityListModel::Clear() {
    // The cut marks go with the rows, while health counts, folder and sort column stay, so rows
    // added later are sorted as before.
    beginResetModel();
    cutFiles_.clear();
    rows_.clear();
    endResetModel();
}

void SecurityListModel::RemoveSecurityRows(std::string_view symbol) {
    RemoveRowsWhere([symbol](const SecurityRow& row) { return EqualsIgnoringCase(row.symbol, symbol); });
}

void SecurityListModel::RemoveFileRow(const std::string& fileName) {
    RemoveRowsWhere([&fileName](const SecurityRow& row) { return row.fileName == fileName; });
}

void SecurityListModel::RemoveRowsWhere(const std::function<bool(const SecurityRow&)>& gone) {
    // A few runs of neighbouring rows go one run at a time; many are removed at once, which spares
    // moving the rows after each run and the views a look at each.
    constexpr std::size_t kRunsOneByOne = 16;
    // Builds one flag per row for RemoveRowsAtOnce and the runs of neighbouring rows for removal
    // one run at a time.
    std::vector<bool> flags(rows_.size());
    std::vector<std::pair<int, int>> runs; // the first and the last row of each
    // `gone` is called once per row, before any row is removed.
    for (int row = 0; row < rowCount(); ++row) {
        if (!gone(Row(row)))
            continue;
        flags[static_cast<std::size_t>(row)] = true;
        // Example: picking rows 2, 3, 4 and 7 gives the runs (2,4) and (7,7).
        if (!runs.empty() && runs.back().second == row - 1)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    if (runs.size() > kRunsOneByOne) {
        RemoveRowsAtOnce(flags);
        return;
    }
    // Runs are removed from the last one back, so the rows of earlier runs keep their numbers.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        rows_.erase(rows_.begin() + run->first, rows_.begin() + run->second + 1);
        endRemoveRows();
    }
}

void SecurityListModel::RemoveRowsAtOnce(const std::vector<bool>& gone) {
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // -1 marks a removed row, whose persistent indexes become invalid.
    std::vector<int> newPlace(rows_.size(), -1);
    std::size_t kept = 0;
    // The rows are compacted in place: kept rows slide down in their order, and the tail is cut
    // off afterwards.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (gone[row])
            continue;
        newPlace[row] = static_cast<int>(kept);
        if (kept != row)
            rows_[kept] = std::move(rows_[row]);
        ++kept;
    }
    rows_.resize(kept);
    QModelIndexList after;
    for (const QModelIndex& index : before) {
        const int place = newPlace[static_cast<std::size_t>(index.row())];
        after.append(place < 0 ? QModelIndex() : this->index(place, index.column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    // layoutChanged does not trigger the constructor's connections, so the change of count is
    // signalled here.
    Q_EMIT CountChanged();
}

void SecurityListModel::MarkCut(const std::vector<int>& rows) {
    // The set is replaced rather than added to.
    cutFiles_.clear();
    // Marks are stored by file name, so they survive reordering; every entry of `rows` must be a
    // valid row.
    for (int row : rows)
        cutFiles_.insert(Row(row).fileName);
    // Only the Symbol column's icon changes, so only column 0's decoration role is repainted.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

bool SecurityListModel::IsMarkedCut(int row) const {
    return cutFiles_.contains(Row(row).fileName);
}

} // namespace tessaly
