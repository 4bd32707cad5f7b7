// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/securitylistview.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>

#include <algorithm>

namespace tessaly {

namespace {

std::vector<int> SelectedRows(const QItemSelectionModel* selection) {
    // The icon views select only the first column, the report view whole rows.
    std::vector<int> rows;
    for (const QModelIndex& index : selection->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

SecurityListView::SecurityListView(QWidget* parent)
    : QStackedWidget(parent)
    , selection_(new QItemSelectionModel(&model_, this))
    , report_(new QTreeView(this))
    , icons_(new QListView(this))
    , data_(new QTreeView)
    , dataSplitter_(new QSplitter(Qt::Vertical, this))
    , chart_(new PriceChart) {
    SetUpReportView();
    SetUpIconView();
    SetUpDataView();

    addWidget(report_);
    addWidget(icons_);
    addWidget(dataSplitter_);
    // The keyboard focus given to the list goes to the view it shows.
    connect(this, &QStackedWidget::currentChanged, this, [this] {
        setFocusProxy(currentWidget() == dataSplitter_ ? static_cast<QWidget*>(data_) : currentWidget());
    });
    setCurrentWidget(report_);
    setFocusProxy(report_);

    connect(report_, &QAbstractItemView::doubleClicked, this, [this] { ShowSecurityData(); });
    connect(icons_, &QAbstractItemView::doubleClicked, this, [this] { ShowSecurityData(); });
}

SecurityListView::~SecurityListView() {
    // The reader's workers post to this object; they stop before it goes.
    reader_.reset();
}

// The report view: whole rows selected, sorted by a click on a column's header (a second click
// on the same column turns the order round).
void SecurityListView::SetUpReportView() {
    report_->setModel(&model_);
    report_->setSelectionModel(selection_);
    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    report_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setDefaultSectionSize(100);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header(), &QHeaderView::sectionClicked, this, &SecurityListView::SortByColumn);
}

void SecurityListView::SortByColumn(int column) {
    const bool sameColumn = header()->isSortIndicatorShown() && header()->sortIndicatorSection() == column;
    const Qt::SortOrder order = sameColumn && header()->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    model_.sort(column, order);
}

void SecurityListView::SetUpIconView() {
    icons_->setModel(&model_);
    icons_->setSelectionModel(selection_);
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setResizeMode(QListView::Adjust);
}

// The data of one security: its records over its chart.
void SecurityListView::SetUpDataView() {
    data_->setModel(&dataModel_);
    data_->setRootIsDecorated(false);
    data_->setUniformRowHeights(true);
    data_->header()->setDefaultSectionSize(80);
    data_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The chart takes the larger part; the user drags the handle to taste.
    dataSplitter_->addWidget(data_);
    dataSplitter_->addWidget(chart_);
    dataSplitter_->setChildrenCollapsible(false);
    dataSplitter_->setStretchFactor(0, 2);
    dataSplitter_->setStretchFactor(1, 3);
    // A selected record marks its bar; the table's current row alone (set when it takes the focus)
    // does not.
    connect(data_->selectionModel(), &QItemSelectionModel::selectionChanged, chart_, [this] {
        const QModelIndexList rows = data_->selectionModel()->selectedRows();
        chart_->MarkRow(rows.isEmpty() ? -1 : rows.front().row());
    });
    connect(chart_, &PriceChart::BarClicked, this, [this](int row) {
        const QModelIndex index = dataModel_.index(row, 0);
        data_->setCurrentIndex(index);
        data_->scrollTo(index);
    });
}

void SecurityListView::SetViewType(ViewType type) {
    viewType_ = type;
    switch (type) {
    case ViewType::LargeIcons:
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setWrapping(true);
        icons_->setIconSize(QSize(32, 32));
        break;
    case ViewType::SmallIcons:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setWrapping(true);
        icons_->setIconSize(QSize(16, 16));
        break;
    case ViewType::List:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::TopToBottom);
        icons_->setWrapping(true);
        icons_->setIconSize(QSize(16, 16));
        break;
    case ViewType::Report:
        break;
    }
    if (!dataMode_)
        setCurrentWidget(type == ViewType::Report ? static_cast<QWidget*>(report_) : icons_);
}

void SecurityListView::SwitchDisplayMode() {
    dataMode_ = !dataMode_;
    if (dataMode_) {
        setCurrentWidget(dataSplitter_);
    } else {
        dataModel_.Clear();
        chart_->Clear();
        SetViewType(viewType_);
    }
    Q_EMIT DisplayModeChanged();
}

bool SecurityListView::ShowSecurityData() {
    if (dataMode_)
        return false;
    const std::vector<int> rows = SelectedRows(selection_);
    if (rows.empty())
        return false;
    if (!dataModel_.Load(folder_ / model_.Row(rows.front()).fileName))
        return false;
    chart_->SetRecords(dataModel_);
    SwitchDisplayMode();
    return true;
}

std::string SecurityListView::FirstSelectedFileName() const {
    const std::vector<int> rows = SelectedRows(selection_);
    return rows.empty() ? std::string() : model_.Row(rows.front()).fileName;
}

std::string SecurityListView::SelectedSymbolsText() const {
    std::string text;
    for (const std::string& symbol : SelectedSymbols())
        text += ' ' + symbol;
    return text;
}

std::vector<std::string> SecurityListView::SelectedSymbols() const {
    std::vector<std::string> symbols;
    for (int row : SelectedRows(selection_))
        symbols.push_back(model_.Row(row).symbol);
    return symbols;
}

void SecurityListView::SelectAllSecurities() {
    if (!dataMode_ && model_.rowCount() > 0)
        selection_->select(
            QItemSelection(model_.index(0, 0),
                           model_.index(model_.rowCount() - 1, SecurityListModel::ColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect);
}

void SecurityListView::ShowFolder(const std::filesystem::path& folder) {
    reader_.reset();
    if (dataMode_)
        SwitchDisplayMode();
    model_.Clear();
    header()->setSortIndicatorShown(false);
    folder_ = folder;
    listing_ = true;
    const std::uint64_t listing = ++listingNumber_;
    reader_ =
        std::make_unique<SecurityRowReader>(folder, ListSecurityFileNames(folder), false,
                                            [this, listing](std::vector<SecurityRow>&& rows, bool last) {
                                                QMetaObject::invokeMethod(
                                                    this,
                                                    [this, listing, rows = std::move(rows), last]() mutable {
                                                        AddListedRows(listing, std::move(rows), last);
                                                    },
                                                    Qt::QueuedConnection);
                                            });
}

void SecurityListView::AddListedRows(std::uint64_t listing, std::vector<SecurityRow> rows, bool last) {
    if (listing != listingNumber_)
        return;
    model_.AddRows(std::move(rows));
    if (!last)
        return;
    listing_ = false;
    Q_EMIT ListingFinished();
}

void SecurityListView::AddSecurityRow(const std::string& fileName, const std::filesystem::path& folder) {
    if (auto row = ReadSecurityRow(folder / fileName))
        model_.AddRows({std::move(*row)});
}

void SecurityListView::RemoveSecurityRows(std::string_view symbol) {
    model_.RemoveSecurityRows(symbol);
}

bool SecurityListView::HasSelection() const {
    return selection_->hasSelection();
}

void SecurityListView::DeleteSelectedSecurities(MessageBoxes& messages) {
    const std::vector<int> rows = SelectedRows(selection_);
    if (rows.empty())
        return;
    if (messages.Show("Are you sure you want to delete selected securities?", "", MessageButtons::OkCancel,
                      MessageIcon::Question) != MessageAnswer::Ok)
        return;
    std::vector<std::string> deleted;
    std::string kept;
    for (int row : rows) {
        const std::string& fileName = model_.Row(row).fileName;
        std::error_code error;
        if (std::filesystem::remove(folder_ / fileName, error) ||
            !std::filesystem::exists(folder_ / fileName))
            deleted.push_back(fileName);
        else
            kept += "\n" + (folder_ / fileName).string();
    }
    for (const std::string& fileName : deleted)
        model_.RemoveFileRow(fileName);
    if (!kept.empty())
        messages.Show("These securities could not be deleted:" + kept, "", MessageButtons::Ok,
                      MessageIcon::Warning);
}

void SecurityListView::CopySelectedSecurities(bool cut) {
    const std::vector<int> rows = SelectedRows(selection_);
    if (rows.empty())
        return;
    std::string text = cut ? "1\n" : "0\n";
    for (int row : rows)
        text += (folder_ / model_.Row(row).fileName).string() + "\n";
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(text));
    data->setData(QString::fromLatin1(kTransferMimeType), QByteArray::fromStdString(text));
    QApplication::clipboard()->setMimeData(data);
    model_.MarkCut(cut ? rows : std::vector<int>{});
}

} // namespace tessaly
