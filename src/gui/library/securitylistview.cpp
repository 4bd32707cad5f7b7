// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/securitylistview.h"

#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/health/healthcache.h"
#include "core/symbols/symboldatabase.h"
#include "gui/library/emptyfolderhint.h"
#include "gui/library/securitydrag.h"
#include "gui/library/securityname.h"
#include "gui/library/trash.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace tessaly {

namespace {

// Turns the selection into sorted row numbers without repeats. In the report view each selected
// row gives one index for each column, so row 3 over four columns gives {3,3,3,3}, which becomes
// {3}.
std::vector<int> SelectedRows(const QItemSelectionModel* selection) {
    // The icon views select only the first column, the report view whole rows.
    std::vector<int> rows;
    for (const QModelIndex& index : selection->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Moves `file` to the desktop's trash or, where it has none, deletes it for good once the user
// agrees. False when the file stays; `kept` then names it with the reason, unless the user kept it.
bool DiscardFile(const std::filesystem::path& file, MessageBoxes& messages, std::string& kept) {
    std::error_code error;
    // A file that is already gone counts as discarded, so its row is removed like the others.
    if (!std::filesystem::exists(file, error))
        return true;
    const std::optional<std::string> reason = MoveFileToTrash(file);
    // An empty result means the trash took the file.
    if (!reason)
        return true;
    if (messages.Show("The file " + file.string() + " cannot be moved to the trash: " + *reason +
                          "\nDo you want to delete it for good?",
                      "", MessageButtons::YesNo, MessageIcon::Warning) != MessageAnswer::Yes)
        return false;
    // A failed remove still counts as success when the file is no longer there afterwards.
    if (std::filesystem::remove(file, error) || !std::filesystem::exists(file))
        return true;
    // Each file that stays adds its own line, so the closing message lists one file per line.
    kept += "\n" + file.string() + ": " + error.message();
    return false;
}

// Escape, Backspace and Alt+Left: the keys that go back, as in a file manager or a browser.
bool IsBackKey(const QKeyEvent& event) {
    // The keypad flag is masked out, so a key counts the same whether or not the keypad sent it.
    // Any other modifier means it is not a back key.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_Escape || event.key() == Qt::Key_Backspace)
        return modifiers == Qt::NoModifier;
    // Left goes back only with Alt alone; a plain Left still moves within the view.
    return event.key() == Qt::Key_Left && modifiers == Qt::AltModifier;
}

} // namespace

// selection_ is built on model_, which is declared first among the members and so already exists
// here.
SecurityListView::SecurityListView(QWidget* parent)
    : QStackedWidget(parent)
    , selection_(new QItemSelectionModel(&model_, this))
    , report_(new SecurityReportView(this))
    , icons_(new SecurityIconView(this))
    , reportHint_(new EmptyFolderHint(*report_))
    , iconsHint_(new EmptyFolderHint(*icons_))
    , data_(new QTreeView)
    , dataHeading_(new QLabel)
    , dataSplitter_(new QSplitter(Qt::Vertical, this))
    , chart_(new PriceChart) {
    // The views are set up before they are added to the stack.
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
    // The first addWidget already made report_ current, before the focus connection existed, so
    // this call emits nothing and the focus proxy must be set by hand.
    setCurrentWidget(report_);
    setFocusProxy(report_);

    connect(report_, &QAbstractItemView::doubleClicked, this, [this] { ShowSecurityData(); });
    connect(icons_, &QAbstractItemView::doubleClicked, this, [this] { ShowSecurityData(); });
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)}) {
        // The views' own events carry the Enter key. The viewport filter below catches the drag
        // events, which go to the viewport rather than to the view.
        view->installEventFilter(this);
        // Rows are dragged out as their files' URLs, to a tree folder or a file manager.
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->viewport()->installEventFilter(this);
    }

    // New rows take the current filter as they are inserted, so a row filtered out never shows,
    // even for a moment.
    connect(&model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { FilterRows(first, last); });
    connect(&watcher_, &FolderWatcher::FolderChanged, this, &SecurityListView::Refresh);
    showDelay_.setSingleShot(true);
    showDelay_.setInterval(kShowWithin);
    // When the timer fires, the waiting rows of the current listing are shown whatever their
    // count.
    connect(&showDelay_, &QTimer::timeout, this, [this] { ShowArrivedRows(listingNumber_, true); });
    // The hint depends on the row count and on the view shown, so it is updated when either
    // changes.
    connect(&model_, &SecurityListModel::CountChanged, this, &SecurityListView::UpdateEmptyHint);
    connect(this, &QStackedWidget::currentChanged, this, &SecurityListView::UpdateEmptyHint);
}

void SecurityListView::UpdateEmptyHint() {
    // The hint shows only once a folder is set and its listing has ended with no rows; while rows
    // are still being read, it stays hidden.
    const bool empty = !listing_ && !folder_.empty() && model_.rowCount() == 0;
    reportHint_->setVisible(empty && currentWidget() == report_);
    iconsHint_->setVisible(empty && currentWidget() == icons_);
}

const EmptyFolderHint* SecurityListView::ShownEmptyHint() const {
    // Visibility is checked relative to the hint's own view, so a view hidden behind the stack
    // does not hide its hint from this check.
    if (reportHint_->isVisibleTo(report_))
        return reportHint_;
    return iconsHint_->isVisibleTo(icons_) ? iconsHint_ : nullptr;
}

SecurityListView::~SecurityListView() {
    // The readers' workers post to this object; they stop before it goes.
    scanTask_.Stop();
    reader_.reset();
}

// The report view: whole rows selected, sorted by a click on a column's header (a second click
// on the same column turns the order round).
void SecurityListView::SetUpReportView() {
    report_->setModel(&model_);
    report_->setSelectionModel(selection_);
    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    report_->setAccessibleName(tr("Securities"));
    report_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setDefaultSectionSize(100);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header(), &QHeaderView::sectionClicked, this, &SecurityListView::SortByColumn);
}

// The order is the model's, not the header's: a click has already turned the header's indicator
// round by the time this runs.
void SecurityListView::SortByColumn(int column) {
    // Sorted ascending by column 2, a click on 2 gives descending; a click on 3, or on 2 when it
    // is descending, gives ascending.
    const bool sameColumn = model_.SortColumn() == column;
    SortBy(column,
           sameColumn && model_.SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void SecurityListView::SortBy(int column, Qt::SortOrder order) {
    // An out-of-range column, such as -1, only hides the indicator and leaves the model's order as
    // it is.
    if (column < 0 || column >= SecurityListModel::ColumnCount) {
        header()->setSortIndicatorShown(false);
        return;
    }
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    model_.sort(column, order);
}

void SecurityListView::SetUpIconView() {
    icons_->setModel(&model_);
    icons_->setSelectionModel(selection_);
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setAccessibleName(tr("Securities"));
    // Adjust lays the icons out again whenever the view is resized.
    icons_->setResizeMode(QListView::Adjust);
    // The icons keep their places: a drag takes files elsewhere, it does not arrange the icons.
    icons_->setMovement(QListView::Static);
}

// The data of one security: its records over its chart.
void SecurityListView::SetUpDataView() {
    // The records open newest first; a click on a header sorts by its column.
    dataRows_.setSourceModel(&dataModel_);
    // The proxy sorts by the model's SortRole values rather than by the shown text.
    dataRows_.setSortRole(SecurityDataModel::SortRole);
    data_->setModel(&dataRows_);
    data_->setRootIsDecorated(false);
    data_->setUniformRowHeights(true);
    data_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    data_->header()->setStretchLastSection(false);
    // Enabling sorting sorts at once by the header's current indicator; ShowRecords sets it to
    // newest first for each security.
    data_->setSortingEnabled(true);
    data_->setAccessibleName(tr("Records"));
    // Escape, Backspace and Alt+Left lead back to the list.
    data_->installEventFilter(this);
    chart_->installEventFilter(this);

    // The heading names the security whose records are shown.
    QFont bold = dataHeading_->font();
    bold.setBold(true);
    dataHeading_->setFont(bold);
    dataHeading_->setAccessibleName(tr("Security shown"));
    auto* records = new QWidget;
    auto* layout = new QVBoxLayout(records);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dataHeading_);
    layout->addWidget(data_);

    // The chart takes the larger part; the user drags the handle to taste.
    dataSplitter_->addWidget(records);
    dataSplitter_->addWidget(chart_);
    dataSplitter_->setChildrenCollapsible(false);
    // With stretch factors 2 and 3, the chart gets three fifths of any extra height.
    dataSplitter_->setStretchFactor(0, 2);
    dataSplitter_->setStretchFactor(1, 3);
    // A selected record marks its bar; the table's current row alone (set when it takes the focus)
    // does not.
    connect(data_->selectionModel(), &QItemSelectionModel::selectionChanged, chart_, [this] {
        const QModelIndexList rows = data_->selectionModel()->selectedRows();
        // The chart counts the data model's own rows, so the proxy row is mapped back to its
        // source. When nothing is selected, -1 clears the mark.
        chart_->MarkRow(rows.isEmpty() ? -1 : dataRows_.mapToSource(rows.front()).row());
    });
    connect(chart_, &PriceChart::BarClicked, this, [this](int row) {
        // The bar's row is a source row and is mapped into the proxy's sorted order before the
        // table uses it.
        const QModelIndex index = dataRows_.mapFromSource(dataModel_.index(row, 0));
        data_->setCurrentIndex(index);
        data_->scrollTo(index);
    });
}

void SecurityListView::SetViewType(ViewType type) {
    // The type is stored even in the data display, so SwitchDisplayMode can apply it on the way
    // back.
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
    // The report view needs no setup per type; only the stack's page changes.
    case ViewType::Report:
        break;
    }
    // In the data display the type is only remembered.
    if (!dataMode_)
        setCurrentWidget(type == ViewType::Report ? static_cast<QWidget*>(report_) : icons_);
}

void SecurityListView::SwitchDisplayMode() {
    // Leaving the data display clears the records, the chart and the symbol but keeps shownFile_,
    // so SelectShownSecurity can find the row again.
    dataMode_ = !dataMode_;
    if (dataMode_) {
        setCurrentWidget(dataSplitter_);
    } else {
        dataModel_.Clear();
        chart_->Clear();
        shownSymbol_.clear();
        SetViewType(viewType_);
        SelectShownSecurity();
    }
    Q_EMIT DisplayModeChanged();
}

// The row of the security that was open becomes the only one selected, and is brought into view.
void SecurityListView::SelectShownSecurity() {
    // RowOfFile returns a negative row when the model has no row for that file; then the selection
    // stays as it is.
    const int row = model_.RowOfFile(shownFile_.filename().string());
    if (row < 0)
        return;
    const QModelIndex index = model_.index(row, 0);
    selection_->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (auto* view = qobject_cast<QAbstractItemView*>(currentWidget()))
        view->scrollTo(index);
}

void SecurityListView::ReturnToList() {
    if (!dataMode_)
        return;
    SwitchDisplayMode();
    // After the switch the current widget is the report or the icon view, so the keyboard lands on
    // the list.
    currentWidget()->setFocus(Qt::OtherFocusReason);
}

// The whole history is read; the table opens on its newest record with columns as wide as their texts.
void SecurityListView::ShowRecords() {
    // Column 0 descending opens the table on its newest record.
    data_->sortByColumn(0, Qt::DescendingOrder);
    for (int column = 0; column < dataModel_.columnCount(); ++column)
        data_->resizeColumnToContents(column);
    data_->scrollToTop();
    // The chart receives the source model, not the sorted proxy.
    chart_->SetRecords(dataModel_, shownSymbol_);
}

bool SecurityListView::ShowSecurityData() {
    // Returns false in the data display; ShowSecurityAt leaves it first for that reason.
    if (dataMode_)
        return false;
    // The rows are sorted, so front() is the topmost selected row in model order.
    const std::vector<int> rows = SelectedRows(selection_);
    if (rows.empty())
        return false;
    const SecurityRow& row = model_.Row(rows.front());
    // When the load fails, nothing else changes and the list stays shown.
    if (!dataModel_.Load(folder_ / row.fileName))
        return false;
    // shownSymbol_ must be set before LookUpName, which copies it into its worker.
    shownSymbol_ = QString::fromStdString(row.symbol);
    shownFile_ = folder_ / row.fileName;
    dataHeading_->setText(shownSymbol_);
    ShowRecords();
    LookUpName();
    SwitchDisplayMode();
    return true;
}

bool SecurityListView::ReloadShownSecurity() {
    // Only the chart is redrawn; the table keeps the user's sort and the columns keep their
    // widths.
    if (!dataMode_ || !dataModel_.Load(shownFile_))
        return false;
    chart_->SetRecords(dataModel_, shownSymbol_);
    return true;
}

bool SecurityListView::ShowSecurityAt(const std::string& fileName, std::chrono::year_month_day date) {
    const int row = model_.RowOfFile(fileName);
    if (row < 0)
        return false;
    // The data display is left first, because ShowSecurityData refuses to run in it.
    if (dataMode_)
        SwitchDisplayMode();
    // ClearAndSelect makes this the only selected row, so ShowSecurityData opens it.
    selection_->select(model_.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!ShowSecurityData())
        return false;
    // Records are tried in the data model's own order. The first whose stored date is on or after
    // `date` is selected; records whose date cannot be read are skipped.
    for (int record = 0; record < dataModel_.rowCount(); ++record) {
        const auto day = StoredDate(
            dataModel_.index(record, 0).data(SecurityDataModel::StoredRole).toString().toStdString());
        if (day && *day >= date) {
            // The table shows the proxy, so the source row is mapped before it is selected and
            // scrolled to.
            const QModelIndex index = dataRows_.mapFromSource(dataModel_.index(record, 0));
            data_->selectionModel()->select(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            data_->setCurrentIndex(index);
            data_->scrollTo(index);
            break;
        }
    }
    return true;
}

std::string SecurityListView::FirstSelectedFileName() const {
    const std::vector<int> rows = SelectedRows(selection_);
    return rows.empty() ? std::string() : model_.Row(rows.front()).fileName;
}

std::string SecurityListView::SelectedSymbolsText() const {
    std::string text;
    // An empty selection gives an empty string.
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

// Rows the filter hides are left out.
void SecurityListView::SelectAllSecurities() {
    if (dataMode_ || model_.rowCount() == 0)
        return;
    QItemSelection all;
    for (int row = 0; row < model_.rowCount(); ++row)
        if (!IsRowFilteredOut(row))
            all.select(model_.index(row, 0), model_.index(row, SecurityListModel::ColumnCount - 1));
    // ClearAndSelect replaces any earlier selection, including rows the filter hid.
    selection_->select(all, QItemSelectionModel::ClearAndSelect);
}

void SecurityListView::ShowFolder(const std::filesystem::path& folder) {
    // The reader of the old folder goes first, so none of its rows land in the new list.
    reader_.reset();
    if (dataMode_)
        SwitchDisplayMode();
    model_.Clear();
    folder_ = folder;
    model_.SetFolder(folder);
    // A change seen in the old folder must not cause a look again at the new one.
    refreshPending_ = false;
    StartScan(false);
    // The old folder's health counts are cleared at once, rather than left shown until the new
    // ones are read.
    model_.SetHealth({});
    ReloadHealth();
}

// The name, for the title of the chart's image, comes from the symbol lists beside the window.
void SecurityListView::LookUpName() {
    // Any lookup still running for a security shown earlier is stopped before the new one starts.
    nameTask_.Stop();
    nameTask_.Start<std::string>(
        [symbol = shownSymbol_.toStdString()](TaskContext& context) {
            // The user's data folder is tried first, then the program's assets; the first database
            // that loads is used.
            const SymbolDatabase database = SymbolDatabase::LoadFirstUsable(
                {UserDataFolder() / SymbolDatabase::kFileName, AssetFolder() / SymbolDatabase::kFileName});
            return SecurityNameOf(database, symbol, [&context] { return context.Cancelled(); });
        },
        [this](const std::string& name) { chart_->SetSecurityName(QString::fromStdString(name)); });
}

void SecurityListView::ReloadHealth() {
    healthTask_.Stop();
    // With no folder, the running task is only stopped.
    if (folder_.empty())
        return;
    using Counts = std::map<std::string, int>;
    healthTask_.Start<Counts>(
        [folder = folder_](TaskContext&) { return HealthCache::Load(UserDataFolder(), folder); },
        [this](Counts counts) { model_.SetHealth(std::move(counts)); });
}

void SecurityListView::Refresh() {
    if (folder_.empty())
        return;
    // A change seen while rows are being read is deferred. Any number of such changes becomes one
    // look again, which FinishListing starts.
    if (listing_) {
        refreshPending_ = true;
        return;
    }
    StartScan(true);
}

// The first listing of a folder reads the rows of its files while it stamps those that come next;
// a look again stamps them all first, to read only those that changed.
void SecurityListView::StartScan(bool update) {
    // The previous scan, the reader and the timer stop, so nothing from an earlier listing keeps
    // running.
    scanTask_.Stop();
    reader_.reset();
    showDelay_.stop();
    listing_ = true;
    UpdateEmptyHint();
    // The listing number counts up, say from 4 to 5. Batches and scan results tagged 4 are then
    // dropped by ShowArrivedRows and by the callback below.
    const std::uint64_t listing = ++listingNumber_;
    readingUpdate_ = update;
    // A fresh buffer each time: handlers of earlier listings hold their own shared_ptr and fill
    // the old buffer, which nobody reads.
    arrived_ = std::make_shared<ArrivedRows>();
    std::function<FolderScan(TaskContext&)> work = [folder = folder_](TaskContext& context) {
        return ScanFolder(folder, [&context] { return context.Cancelled(); });
    };
    // A look again only scans the folder and leaves reading to TakeScan; the first listing scans
    // and reads in one task.
    scanTask_.Start<FolderScan>(update ? std::move(work) : ListingWork(listing),
                                [this, listing, update](FolderScan scan) {
                                    // The result of a scan that a newer listing has overtaken is
                                    // dropped.
                                    if (listing == listingNumber_)
                                        TakeScan(std::move(scan), update);
                                });
}

std::function<FolderScan(TaskContext&)> SecurityListView::ListingWork(std::uint64_t listing) {
    // The arrival handler is made now, so it holds the buffer and the number of this listing.
    return [this, listing, folder = folder_, rows = ArrivalHandler(listing)](TaskContext& context) {
        const auto watch = [this, listing, &folder, &context](const std::vector<std::string>& names) {
            // Watched before any file is read: a change while they are read is seen.
            const auto end = names.begin() + static_cast<std::ptrdiff_t>(
                                                 std::min(names.size(), FolderWatcher::kMaxWatchedFiles));
            const std::vector<std::string> first(names.begin(), end);
            // The watch is set through the task's context and is skipped when a newer listing has
            // started.
            context.Show([this, listing, &folder, &first] {
                if (listing == listingNumber_)
                    watcher_.Watch(folder, first);
            });
        };
        return ScanAndReadFolder(
            folder, [&context] { return context.Cancelled(); }, watch, rows);
    };
}

// The files are stamped before they are read, so a file written while it is read is read again at
// the next look.
void SecurityListView::TakeScan(FolderScan scan, bool update) {
    // The previous scan is kept in `before` to compare stamps; lastScan_ takes the new one.
    const FolderScan before = std::exchange(lastScan_, std::move(scan));
    // On a first listing the workers have already read every row: the rows still waiting are shown
    // now and the listing ends.
    if (!update) {
        ShowArrivedRows(listingNumber_, true);
        FinishListing(false);
        return;
    }
    // A look again watches every name of the new scan.
    watcher_.Watch(folder_, lastScan_.names);
    const auto stamps = lastScan_.StampsByName();
    // Rows whose files are missing from the new scan are removed.
    model_.RemoveRowsWhere([&stamps](const SecurityRow& row) { return !stamps.contains(row.fileName); });
    // The views point into the model's rows, which stay unchanged until this loop ends.
    std::unordered_set<std::string_view> listed;
    listed.reserve(static_cast<std::size_t>(model_.rowCount()));
    for (int row = 0; row < model_.rowCount(); ++row)
        listed.insert(model_.Row(row).fileName);
    const auto earlier = before.StampsByName();
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < lastScan_.names.size(); ++i) {
        const std::string& name = lastScan_.names[i];
        const auto old = earlier.find(name);
        // A file is read again when it is new, its stamp differs, or it has no row. So a.csv with
        // an equal stamp and a row is skipped, while a new b.csv is read.
        if (old == earlier.end() || old->second != lastScan_.stamps[i] || !listed.contains(name))
            changed.push_back(name);
    }
    // With nothing to read, the listing ends here and no reader starts.
    if (changed.empty()) {
        FinishListing(true);
        return;
    }
    // The reader's batches go through the same buffer. FinishListing then comes from
    // ShowArrivedRows once the last batch has arrived.
    reader_ = std::make_unique<SecurityRowReader>(folder_, std::move(changed), false,
                                                  ArrivalHandler(listingNumber_));
    // Files changed, so the health counts are read again.
    ReloadHealth();
}

SecurityRowReader::BatchHandler SecurityListView::ArrivalHandler(std::uint64_t listing) {
    return [this, arrived = arrived_, listing](std::vector<SecurityRow>&& rows, bool last) {
        {
            const std::lock_guard lock(arrived->mutex);
            // Into an empty buffer the batch is moved whole instead of appended row by row.
            if (arrived->rows.empty())
                arrived->rows = std::move(rows);
            else
                arrived->rows.insert(arrived->rows.end(), std::make_move_iterator(rows.begin()),
                                     std::make_move_iterator(rows.end()));
            arrived->last = last;
            // When a look is already asked for, none is queued: three batches that arrive before
            // the window's thread runs cause one call.
            if (std::exchange(arrived->asked, true))
                return;
        }
        // The queued call makes ShowArrivedRows run on this object's thread, not on the worker's.
        QMetaObject::invokeMethod(
            this, [this, listing] { ShowArrivedRows(listing, false); }, Qt::QueuedConnection);
    };
}

void SecurityListView::ShowArrivedRows(std::uint64_t listing, bool now) {
    // A stale listing, or no buffer at all, shows nothing.
    if (listing != listingNumber_ || !arrived_)
        return;
    std::vector<SecurityRow> rows;
    bool last = false;
    {
        const std::lock_guard lock(arrived_->mutex);
        // asked is cleared under the lock, so the next batch queues a new look.
        arrived_->asked = false;
        last = arrived_->last;
        // enough is the larger of kBatchSize and the rows shown. With 400 rows shown and
        // kBatchSize below that, rows wait until 400 have arrived, so the list about doubles at
        // each step.
        const std::size_t enough =
            std::max(SecurityRowReader::kBatchSize, static_cast<std::size_t>(model_.rowCount()));
        if (!now && !last && arrived_->rows.size() < enough) {
            // Rows held back start the timer, so they still show within kShowWithin.
            if (!arrived_->rows.empty() && !showDelay_.isActive())
                showDelay_.start();
            return;
        }
        // The swap empties the buffer while the lock is held.
        rows.swap(arrived_->rows);
    }
    showDelay_.stop();
    // A look again replaces the rows of changed files; a first listing appends.
    if (readingUpdate_)
        model_.UpdateRows(std::move(rows));
    else
        model_.AddRows(std::move(rows));
    // The first listing ends once its scan has returned too.
    if (last && readingUpdate_)
        FinishListing(true);
}

void SecurityListView::FinishListing(bool update) {
    // listing_ is cleared before the hint is updated, since the hint waits for the listing to end.
    listing_ = false;
    UpdateEmptyHint();
    // ListingFinished is emitted only for a first listing.
    if (!update)
        Q_EMIT ListingFinished();
    // The pending flag is cleared before Refresh runs; since listing_ is now false, Refresh starts
    // a scan at once.
    if (std::exchange(refreshPending_, false))
        Refresh();
}

void SecurityListView::SetFilter(const QString& text) {
    filter_ = text;
    // With no rows, last is -1 and the loop does nothing.
    FilterRows(0, model_.rowCount() - 1);
    // A row the filter hides leaves the selection, so no command works on a row the user cannot see.
    QItemSelection hidden;
    for (const QModelIndex& index : selection_->selectedIndexes())
        if (IsRowFilteredOut(index.row()))
            hidden.select(index, index);
    if (!hidden.isEmpty())
        selection_->select(hidden, QItemSelectionModel::Deselect);
}

bool SecurityListView::IsRowFilteredOut(int row) const {
    // An empty filter hides nothing. Otherwise the symbol must contain the text in any case: "ib"
    // keeps IBM.
    return !filter_.isEmpty() &&
           !QString::fromStdString(model_.Row(row).symbol).contains(filter_, Qt::CaseInsensitive);
}

// Only rows whose state changes are touched: hiding a row in the icon views costs more than looking.
void SecurityListView::FilterRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        const bool hide = IsRowFilteredOut(row);
        // Both views are always set together, so the report view's state stands for both.
        if (report_->isRowHidden(row, {}) == hide)
            continue;
        report_->setRowHidden(row, {}, hide);
        icons_->setRowHidden(row, hide);
    }
}

bool SecurityListView::eventFilter(QObject* watched, QEvent* event) {
    const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                      event->type() == QEvent::Drop;
    // TakeDrop answers every drag event on the viewports, so the views' own drop handling never
    // runs.
    if (drag && (watched == report_->viewport() || watched == icons_->viewport()))
        return TakeDrop(static_cast<QDropEvent*>(event));
    if ((watched == data_ || watched == chart_) && event->type() == QEvent::KeyPress &&
        IsBackKey(*static_cast<QKeyEvent*>(event))) {
        ReturnToList();
        return true;
    }
    if ((watched == report_ || watched == icons_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Without a selection, Enter falls through to the view.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && HasSelection()) {
            ShowSecurityData();
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

// Rows dropped back on the list they came from are in their folder already and are not taken.
bool SecurityListView::TakeDrop(QDropEvent* event) {
    std::vector<std::filesystem::path> files;
    // In the data display, with no folder, or with data that holds no security files, the list
    // stays empty and the drag is refused.
    if (!dataMode_ && !folder_.empty() && HoldsSecurityFiles(event->mimeData()))
        files = SecurityFilesOf(event->mimeData()->urls());
    std::error_code error;
    const bool fromElsewhere =
        std::any_of(files.begin(), files.end(), [&](const std::filesystem::path& file) {
            // When equivalent fails it returns false, so such a file counts as coming from
            // elsewhere.
            return !std::filesystem::equivalent(file.parent_path(), folder_, error);
        });
    // The event is still consumed, so the view does not handle it either.
    if (!fromElsewhere) {
        event->ignore();
        return true;
    }
    // Enter and move events are only accepted; the files are handed over on the drop alone, as a
    // copy.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop)
        Q_EMIT SecuritiesDropped(files, folder_, false);
    return true;
}

void SecurityListView::PutSecurityRow(const std::string& fileName) {
    // A file that cannot be read loses its row.
    if (auto row = ReadSecurityRow(folder_ / fileName))
        model_.UpdateRows({std::move(*row)});
    else
        model_.RemoveFileRow(fileName);
}

void SecurityListView::AddSecurityRow(const std::string& fileName, const std::filesystem::path& folder) {
    // `folder` may differ from the folder shown; a file that cannot be read adds nothing.
    if (auto row = ReadSecurityRow(folder / fileName))
        model_.AddRows({std::move(*row)});
}

void SecurityListView::RemoveSecurityRows(std::string_view symbol) {
    model_.RemoveSecurityRows(symbol);
}

bool SecurityListView::HasSelection() const {
    return selection_->hasSelection();
}

namespace {

// "Move IBM.csv to the trash?" for one file, "Move 3 securities to the trash?" for more.
std::string TrashQuestion(const SecurityListModel& model, const std::vector<int>& rows) {
    // One row is named by its file name, more by their count.
    if (rows.size() == 1)
        return "Move " + model.Row(rows.front()).fileName + " to the trash?";
    return "Move " + std::to_string(rows.size()) + " securities to the trash?";
}

} // namespace

std::string SecurityListView::RowAfterDeleting(const std::vector<int>& rows) const {
    // rows is sorted, so back() is the last selected row and every row after it is unselected.
    // With rows {2,3} of 5, row 4 is taken when it is shown.
    for (int row = rows.back() + 1; row < model_.rowCount(); ++row)
        if (!IsRowFilteredOut(row))
            return model_.Row(row).fileName;
    // Going upward, selected rows are skipped: with rows {3,4} of 5, row 2 is taken. The caller
    // ensures rows is not empty.
    for (int row = rows.back() - 1; row >= 0; --row)
        if (!IsRowFilteredOut(row) && !std::binary_search(rows.begin(), rows.end(), row))
            return model_.Row(row).fileName;
    return {};
}

void SecurityListView::SelectFileRow(const std::string& fileName) {
    // An empty name or an unknown file selects nothing.
    const int row = fileName.empty() ? -1 : model_.RowOfFile(fileName);
    if (row < 0)
        return;
    const QModelIndex index = model_.index(row, 0);
    selection_->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Both views scroll, so the row is in view whichever one is shown.
    report_->scrollTo(index);
    icons_->scrollTo(index);
}

void SecurityListView::DeleteSelectedSecurities(MessageBoxes& messages) {
    const std::vector<int> rows = SelectedRows(selection_);
    if (rows.empty())
        return;
    if (messages.Show(TrashQuestion(model_, rows), "", MessageButtons::MoveToTrashCancel,
                      MessageIcon::Question) != MessageAnswer::Ok)
        return;
    // The row to select is found by name before any row goes, since row numbers change once rows
    // are removed.
    const std::string following = RowAfterDeleting(rows);
    std::vector<std::string> deleted;
    std::string kept;
    for (int row : rows) {
        // The model does not change inside this loop, so the row numbers stay valid.
        const std::string& fileName = model_.Row(row).fileName;
        if (DiscardFile(folder_ / fileName, messages, kept))
            deleted.push_back(fileName);
    }
    const std::unordered_set<std::string_view> gone(deleted.begin(), deleted.end());
    // Rows are removed by file name, only those whose files went.
    model_.RemoveRowsWhere([&gone](const SecurityRow& row) { return gone.contains(row.fileName); });
    // Where every file stayed, so does the selection.
    if (!deleted.empty())
        SelectFileRow(following);
    // Files that stayed are named once, together, after all attempts.
    if (!kept.empty())
        messages.Show("These securities could not be deleted:" + kept, "", MessageButtons::Ok,
                      MessageIcon::Warning);
}

void SecurityListView::CopySelectedSecurities(bool cut) {
    const std::vector<int> rows = SelectedRows(selection_);
    if (rows.empty())
        return;
    std::vector<std::filesystem::path> files;
    files.reserve(rows.size());
    for (int row : rows)
        files.push_back(folder_ / model_.Row(row).fileName);
    QApplication::clipboard()->setMimeData(TransferMimeData(cut, files));
    // A copy passes an empty list, which clears the marks of an earlier cut.
    model_.MarkCut(cut ? rows : std::vector<int>{});
}

} // namespace tessaly
