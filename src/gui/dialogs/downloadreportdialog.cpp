// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/downloadreportdialog.h"

#include "core/base/profile.h"
#include "core/datafile/atomicfile.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/reportdetails.h"
#include "core/engine/runreport.h"
#include "core/engine/sorttextitems.h"
#include "gui/help/helptopic.h"
#include "gui/library/trash.h"
#include "gui/library/windowdate.h"
#include "gui/tasks/backgroundtask.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace tessaly {

namespace {

// Column indices used by every row and by the CSV and clipboard text; kColumnWidths are the least
// widths FitToContent gives each column, and the symbol width is also the header's least section
// width.
constexpr int kColumnCount = 3;
constexpr int kSymbolColumn = 0;
constexpr int kStatusColumn = 1;
constexpr int kRecordsColumn = 2;
constexpr int kColumnWidths[kColumnCount] = {80, 240, 80};
// The rows a new dialog shows before it scrolls.
constexpr int kFewestRows = 6;
// FitToContent sizes the list for the row count clamped to kFewestRows..kMostRows, so 3 rows still
// get room for 6, and 40 rows get room for 24 and scroll.
constexpr int kMostRows = 24;
// Section and key of the profile entry that holds the window geometry as base64; done writes it
// and KeepSizeIn reads it back.
constexpr std::string_view kWindowSection = "Window";
constexpr std::string_view kReportGeometry = "ReportGeometry";

// InvalidSymbol and Failed leave the switch and fall through to the failure icon, as does any kind
// value the switch does not list.
QIcon KindIcon(OutcomeKind kind) {
    switch (kind) {
    case OutcomeKind::Updated:
        return QIcon(QStringLiteral(":/icons/report-success.svg"));
    case OutcomeKind::NoNewData:
        return QIcon(QStringLiteral(":/icons/report-info.svg"));
    case OutcomeKind::Cancelled:
    case OutcomeKind::NotReached:
        return QIcon(QStringLiteral(":/icons/report-warning.svg"));
    case OutcomeKind::InvalidSymbol:
    case OutcomeKind::Failed:
        break;
    }
    return QIcon(QStringLiteral(":/icons/report-failure.svg"));
}

// Fill stores the kind as an int under Qt::UserRole of the symbol column, and SwapRows moves it
// with the row; the menu and the sort key read it back here.
OutcomeKind KindOf(const QTreeWidgetItem& item) {
    return static_cast<OutcomeKind>(item.data(kSymbolColumn, Qt::UserRole).toInt());
}

// The status as the user reads it; a failure keeps the engine's own words. An update names its
// records, then the engine's notes: "updated (3 records; 1 bad bar dropped: 2024-06-27)"; notes that
// name the records already stand as they are.
QString StatusText(const ReportDetail& detail) {
    // Worked case: Updated, 3 records, status "updated (1 bad bar dropped: 2024-06-27)" gives
    // notes "1 bad bar dropped: 2024-06-27" and the result "updated (3 records; 1 bad bar dropped:
    // 2024-06-27)"; a status not in the form "updated (…)" gives "updated (3 records)".
    QString status = QString::fromStdString(detail.status);
    if (detail.kind == OutcomeKind::InvalidSymbol)
        return DownloadReportDialog::tr("invalid symbol");
    // Every kind but Updated and InvalidSymbol shows the engine's status text unchanged.
    if (detail.kind != OutcomeKind::Updated)
        return status;
    // The singular form is used only for exactly one record; zero reads "0 records".
    const QString records = detail.records == 1 ? DownloadReportDialog::tr("1 record")
                                                : DownloadReportDialog::tr("%1 records").arg(detail.records);
    const QString word = QStringLiteral("updated (");
    // The notes are what lies between "updated (" and the closing parenthesis; any other shape of
    // status leaves them empty.
    QString notes = status.startsWith(word) && status.endsWith(u')')
                        ? status.mid(word.size(), status.size() - word.size() - 1)
                        : QString();
    // Matches notes that already open with a count such as "3 records;" or "1,204 records;", in
    // which case the engine's status is shown as it is rather than naming the records twice;
    // static, so it is built once.
    static const QRegularExpression namesRecords(QStringLiteral("^[0-9,]+ records?;"));
    if (namesRecords.match(notes).hasMatch())
        return status;
    return DownloadReportDialog::tr("updated (%1)")
        .arg(notes.isEmpty() ? records : records + QStringLiteral("; ") + notes);
}

// The one-form is chosen only when the count is exactly 1; every other count, zero included, goes
// into the many-form.
QString Counted(int count, const QString& one, const QString& many) {
    return count == 1 ? one : many.arg(count);
}

// "198 updated, 1 no new data, 2 invalid symbols, 0 failed", then the cancelled and unreached
// securities when there are any.
QString SummaryText(const ReportCounts& counts) {
    using D = DownloadReportDialog;
    // The first four counts are always listed, even at zero; only the invalid symbols get a
    // singular form here.
    QStringList parts{D::tr("%1 updated").arg(counts.updated), D::tr("%1 no new data").arg(counts.noNewData),
                      Counted(counts.invalidSymbols, D::tr("1 invalid symbol"), D::tr("%1 invalid symbols")),
                      D::tr("%1 failed").arg(counts.failed)};
    // Cancelled and not reached appear only when some security had that outcome.
    if (counts.cancelled > 0)
        parts.push_back(D::tr("%1 cancelled").arg(counts.cancelled));
    if (counts.notReached > 0)
        parts.push_back(D::tr("%1 not reached").arg(counts.notReached));
    return parts.join(QStringLiteral(", "));
}

// The deepest folder that holds every folder of the run; empty for none.
std::filesystem::path CommonFolder(const std::vector<std::filesystem::path>& folders) {
    // With no folders the title names none.
    if (folders.empty())
        return {};
    // Each pass cuts common down to the leading path components it shares with the next folder;
    // the first pass compares the first folder with itself and leaves it whole.
    std::filesystem::path common = folders.front();
    for (const std::filesystem::path& folder : folders) {
        // The comparison is by whole components, not characters: "/lib/Stocks" and "/lib/StocksB"
        // share "/lib", and "/lib/Stocks" with "/lib/Funds" also gives "/lib"; folders with
        // nothing in common give an empty path.
        const auto [end, ignored] = std::mismatch(common.begin(), common.end(), folder.begin(), folder.end());
        std::filesystem::path shared;
        for (auto part = common.begin(); part != end; ++part)
            shared /= *part;
        common = shared;
    }
    return common;
}

// The folder as the user reads it, with the home folder as "~".
QString FolderText(const std::filesystem::path& folder) {
    // The home prefix is replaced only when it matches whole components: with home "/home/u",
    // "/home/u/Library" becomes "~/Library", while "/home/user2" stays as it is.
    QString text = QFile::decodeName(folder.string().c_str());
    const QString home = QDir::homePath();
    if (text == home || text.startsWith(home + u'/'))
        return u'~' + text.mid(home.size());
    return text;
}

// "Last Download Report — ~/Library — 2026-12-03 18:05": the folder the run updated and when its
// report was written, each when it is known.
QString TitleOf(const std::filesystem::path& reportFile) {
    // The title always starts with the fixed words; the folder part is added only when the run's
    // folders share a non-empty common folder.
    QStringList parts{DownloadReportDialog::tr("Last Download Report")};
    const std::filesystem::path folder = CommonFolder(ReadReportFolders(reportFile));
    if (!folder.empty())
        parts.push_back(FolderText(folder));
    // The time is taken from the details file beside the report when it exists, else from the
    // report itself; when neither exists the title has no time.
    const QString details =
        QFile::decodeName((reportFile.parent_path() / std::string(kReportDetailsFileName)).string().c_str());
    const QString report = QFile::decodeName(reportFile.string().c_str());
    for (const QString& file : {details, report}) {
        const QFileInfo info(file);
        if (info.exists()) {
            const QDateTime written = info.lastModified();
            parts.push_back(WindowDateText(written.date()) + u' ' +
                            written.time().toString(QStringLiteral("HH:mm")));
            break;
        }
    }
    return parts.join(QStringLiteral(" \u2014 "));
}

// A CSV field, in quotes when it holds a comma, a quote or a line break.
QString CsvField(const QString& text) {
    // Worked case: a"b,c has a quote and a comma, so its quote is doubled and the whole is quoted
    // as "a""b,c".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The row's fields in the order of the columns.
QStringList Fields(const QTreeWidgetItem& item) {
    // The clipboard copy and the CSV both use this order, so the two match the columns.
    return {item.text(kSymbolColumn), item.text(kStatusColumn), item.text(kRecordsColumn)};
}

} // namespace

// Every widget and the save task are made with this dialog as parent, so Qt deletes them with it.
DownloadReportDialog::DownloadReportDialog(const std::filesystem::path& reportFile, QWidget* parent)
    : QDialog(parent)
    , summary_(new QLabel(this))
    , list_(new QTreeWidget(this))
    , save_(new QPushButton(tr("Save..."), this))
    , saving_(new BackgroundTask(this)) {
    setWindowTitle(TitleOf(reportFile));
    SetHelpTopic(this, QStringLiteral("report.htm"));
    summary_->setAccessibleName(tr("Summary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list_->setAccessibleName(tr("Securities of the last download"));
    list_->setColumnCount(kColumnCount);
    list_->setHeaderLabels({tr("Symbol"), tr("Status"), tr("Records")});
    list_->headerItem()->setTextAlignment(kRecordsColumn, Qt::AlignRight | Qt::AlignVCenter);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter catches the copy shortcut before the list handles it; see eventFilter.
    list_->installEventFilter(this);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &DownloadReportDialog::ShowRowMenu);
    list_->setIconSize(QSize(16, 15));
    // Qt's own sorting stays off: header clicks go to SortByColumn, which moves row contents
    // itself.
    list_->setSortingEnabled(false);
    QHeaderView* header = list_->header();
    // Each column is as wide as its longest text, so a long status is read whole, and the status
    // takes whatever room the dialog has beyond that.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(kColumnWidths[kSymbolColumn]);
    header->setSectionsClickable(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header, &QHeaderView::sectionClicked, this, &DownloadReportDialog::SortByColumn);

    auto* buttons = new QDialogButtonBox(this);
    // Close is the default button, so Enter closes the dialog; Save is kept from becoming the
    // default when it has focus.
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    save_->setAccessibleName(tr("Save the report as CSV"));
    save_->setAutoDefault(false);
    buttons->addButton(save_, QDialogButtonBox::ActionRole);
    connect(save_, &QPushButton::clicked, this, &DownloadReportDialog::SaveAsCsv);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_);
    layout->addWidget(buttons);

    // The rows must exist before FitToContent, which measures them.
    Fill(reportFile);
    FitToContent();
}

// The run folder is kept only when the report names exactly one folder; with several or none it
// stays empty, which disables the trash and New Security actions.
void DownloadReportDialog::Fill(const std::filesystem::path& reportFile) {
    if (const auto folders = ReadReportFolders(reportFile); folders.size() == 1)
        runFolder_ = folders.front();
    std::vector<ReportDetail> details = ReadReportDetails(reportFile);
    // The summary is counted before the rows are reordered; counting does not depend on order.
    summary_->setText(SummaryText(CountReportKinds(details)));
    // The last security first within each kind, the failures first.
    std::reverse(details.begin(), details.end());
    std::stable_sort(details.begin(), details.end(),
                     [](const ReportDetail& a, const ReportDetail& b) { return a.kind < b.kind; });
    for (const ReportDetail& detail : details) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(kSymbolColumn, QString::fromStdString(detail.symbol));
        item->setIcon(kSymbolColumn, KindIcon(detail.kind));
        item->setData(kSymbolColumn, Qt::UserRole, static_cast<int>(detail.kind));
        item->setText(kStatusColumn, StatusText(detail));
        item->setToolTip(kStatusColumn, item->text(kStatusColumn));
        // A negative record count is shown as 0.
        item->setText(kRecordsColumn, QString::number(std::max(detail.records, 0)));
        item->setTextAlignment(kRecordsColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Marks the status column as sorted ascending, which matches the kind order just built, since
    // SortKey puts the kind first for that column.
    sortedColumn_ = kStatusColumn;
    ascending_ = true;
    ShowSortIndicator();
}

// Wide enough for every text and tall enough for the rows, up to a screenful.
void DownloadReportDialog::FitToContent() {
    // Each column's fit is the largest of its content hint, its header hint and its least width;
    // the total gives the list its width.
    int width = 0;
    QHeaderView* header = list_->header();
    for (int column = 0; column < kColumnCount; ++column) {
        const int fit = std::max({static_cast<const QAbstractItemView*>(list_)->sizeHintForColumn(column),
                                  header->sectionSizeHint(column), kColumnWidths[column]});
        if (column != kStatusColumn)
            list_->setColumnWidth(column, fit);
        width += fit;
    }
    // The status column gets the total minus the two others, which is its own fit, since those two
    // were just set to theirs.
    list_->setColumnWidth(kStatusColumn,
                          width - list_->columnWidth(kSymbolColumn) - list_->columnWidth(kRecordsColumn));
    // See kMostRows for the clamp.
    const int rows = std::clamp(list_->topLevelItemCount(), kFewestRows, kMostRows);
    // An empty list takes the font height as its row height.
    const int rowHeight = list_->topLevelItemCount() > 0 ? list_->sizeHintForRow(0) : fontMetrics().height();
    const int frame = 2 * list_->frameWidth();
    // The list asks for its rows' room only while the dialog takes its first size.
    list_->setMinimumSize(width + frame + list_->verticalScrollBar()->sizeHint().width(),
                          list_->header()->sizeHint().height() + rows * rowHeight + frame);
    QSize size = sizeHint();
    list_->setMinimumSize(kColumnWidths[kSymbolColumn] + kColumnWidths[kRecordsColumn], rowHeight * 3);
    // The size is kept within nine tenths of the screen's available area.
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

// Once shown, the status column takes the room the dialog has beyond the other columns.
void DownloadReportDialog::showEvent(QShowEvent* event) {
    // Stretch is set only when shown, so the fixed widths from FitToContent decide the first size;
    // afterwards the status column takes up any resizing.
    list_->header()->setSectionResizeMode(kStatusColumn, QHeaderView::Stretch);
    QDialog::showEvent(event);
}

// Empty when the run folder is unknown or no data file for the symbol exists.
std::filesystem::path DownloadReportDialog::DataFileOf(const QTreeWidgetItem& item) const {
    if (runFolder_.empty())
        return {};
    const std::filesystem::path symbol(item.text(kSymbolColumn).toStdString());
    return ExistingSecurityFile(FolderOf(symbol), symbol.filename().string())
        .value_or(std::filesystem::path());
}

// A symbol of a library update names its folder below the run's: "Stocks/XYZQ".
std::filesystem::path DownloadReportDialog::FolderOf(const std::filesystem::path& symbol) const {
    // Worked case: run folder "/lib" and symbol "Stocks/XYZQ" give folder "/lib/Stocks", and the
    // file is looked for under the name "XYZQ".
    return symbol.has_parent_path() ? runFolder_ / symbol.parent_path() : runFolder_;
}

// Only invalid-symbol rows get a menu; the menu deletes itself when closed.
QMenu* DownloadReportDialog::RowMenu(QTreeWidgetItem* item) {
    if (item == nullptr || KindOf(*item) != OutcomeKind::InvalidSymbol)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Invalid symbol"));
    const std::filesystem::path file = DataFileOf(*item);
    QAction* trash = menu->addAction(tr("Move Empty Data File to &Trash"));
    // Trash is offered only when a data file exists and holds no records.
    trash->setEnabled(!file.empty() && !HasRecords(file));
    // The item pointer is used when the action fires; MoveEmptyFileToTrash looks the file up again
    // then.
    connect(trash, &QAction::triggered, this, [this, item] { MoveEmptyFileToTrash(item); });
    QAction* add = menu->addAction(tr("&New Security..."));
    // New Security needs both the callback and a known run folder.
    add->setEnabled(openNewSecurity_ && !runFolder_.empty());
    const std::filesystem::path symbol(item->text(kSymbolColumn).toStdString());
    connect(add, &QAction::triggered, this, [this, symbol] {
        openNewSecurity_(this, FolderOf(symbol), QString::fromStdString(symbol.filename().string()));
    });
    return menu;
}

void DownloadReportDialog::ShowRowMenu(const QPoint& at) {
    // Rows without a menu show nothing.
    if (QMenu* menu = RowMenu(list_->itemAt(at)))
        menu->popup(list_->viewport()->mapToGlobal(at));
}

// The file goes only while it still holds no record: a run since may have filled it.
void DownloadReportDialog::MoveEmptyFileToTrash(QTreeWidgetItem* item) {
    // Looked up and checked again here, not taken from the time the menu opened.
    const std::filesystem::path file = DataFileOf(*item);
    if (file.empty() || HasRecords(file))
        return;
    // A returned reason means the move failed; the row is then left unchanged.
    if (const auto why = MoveFileToTrash(file)) {
        QMessageBox::warning(this, tr("Move to Trash"),
                             tr("Could not move %1 to the trash: %2")
                                 .arg(QFile::decodeName(file.c_str()), QString::fromStdString(*why)));
        return;
    }
    // The kind stays InvalidSymbol, so the row still gets its menu.
    item->setText(kStatusColumn, tr("invalid symbol; its empty data file is in the trash"));
    item->setToolTip(kStatusColumn, item->text(kStatusColumn));
}

// Ctrl+C on the list copies the selected rows whole, not the current cell alone.
bool DownloadReportDialog::eventFilter(QObject* watched, QEvent* event) {
    // QKeySequence::Copy is the platform's copy shortcut; returning true keeps the list from
    // copying only the current cell, and every other event goes to the base class.
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopySelectedRows();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The selected rows top to bottom, one line each: symbol, status and records between tabs.
void DownloadReportDialog::CopySelectedRows() const {
    // Rows are read in their shown order, each line ending in a line break; when nothing is
    // selected the clipboard is left as it was.
    QString text;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list_->topLevelItem(row);
        if (item->isSelected())
            text += Fields(*item).join(u'\t') + u'\n';
    }
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// Writes every row as the list shows them, under a heading line, to the file the user picks, beside
// the window; the file is replaced whole, so a failed write leaves what was there.
void DownloadReportDialog::SaveAsCsv() {
    // The picker starts at download-report.csv in the user's documents folder; an empty answer
    // means the user cancelled.
    const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(QStringLiteral("download-report.csv"));
    const QString file = pickSaveFile_(this, tr("Save Report"), start);
    if (file.isEmpty())
        return;
    // The heading uses the same translated column names as the list.
    QString csv = QStringList{tr("Symbol"), tr("Status"), tr("Records")}.join(u',') + u'\n';
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QStringList fields = Fields(*list_->topLevelItem(row));
        for (QString& field : fields)
            field = CsvField(field);
        csv += fields.join(u',') + u'\n';
    }
    // Disabled until the save returns, so a second save cannot start meanwhile.
    save_->setEnabled(false);
    // encodeName gives the file system's bytes for the chosen name.
    const std::filesystem::path target(QFile::encodeName(file).toStdString());
    // The text is built from the widgets here and passed to the task by copy; the task returns an
    // empty string on success and the reason otherwise, and the second function shows that reason
    // and enables Save again.
    saving_->Start<std::string>(
        [target, content = csv.toStdString()](TaskContext&) {
            std::string why;
            return AtomicFile::WriteWhole(target, content, &why) ? std::string() : why;
        },
        [this, file](const std::string& why) {
            save_->setEnabled(true);
            if (!why.empty())
                QMessageBox::warning(this, tr("Save Report"),
                                     tr("Could not save %1: %2").arg(file, QString::fromStdString(why)));
        });
}

// Remembers the profile for done; an empty saved value leaves the size FitToContent chose, while a
// saved one replaces it.
void DownloadReportDialog::KeepSizeIn(Profile& profile) {
    profile_ = &profile;
    const QByteArray saved = QByteArray::fromBase64(
        QByteArray::fromStdString(profile.GetString(kWindowSection, kReportGeometry, "")));
    if (!saved.isEmpty())
        restoreGeometry(saved);
}

// Every close, accepted or not, saves the geometry, but only after KeepSizeIn has given a profile.
void DownloadReportDialog::done(int result) {
    if (profile_ != nullptr)
        profile_->WriteString(kWindowSection, kReportGeometry, saveGeometry().toBase64().toStdString());
    QDialog::done(result);
}

// The Status column sorts by kind, failures first, then by its text; the others by their texts,
// compared as bytes.
std::string DownloadReportDialog::SortKey(int row, int column) const {
    // For the status column the key is prefixed by one character, '0' plus the kind value, so rows
    // group by kind before their text: kind 2 with "failed" gives "2failed".
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    std::string key = item->text(column).toStdString();
    if (column == kStatusColumn)
        key.insert(key.begin(), static_cast<char>('0' + static_cast<int>(KindOf(*item))));
    return key;
}

// The items stay where they are; their texts, tooltip, kind, icon and selection are exchanged.
// Alignment is the same on every row, so it is not moved.
void DownloadReportDialog::SwapRows(int a, int b) {
    QTreeWidgetItem* first = list_->topLevelItem(a);
    QTreeWidgetItem* second = list_->topLevelItem(b);
    for (int c = 0; c < kColumnCount; ++c) {
        const QString firstText = first->text(c);
        first->setText(c, second->text(c));
        second->setText(c, firstText);
    }
    first->setToolTip(kStatusColumn, first->text(kStatusColumn));
    second->setToolTip(kStatusColumn, second->text(kStatusColumn));
    const OutcomeKind firstKind = KindOf(*first);
    const OutcomeKind secondKind = KindOf(*second);
    first->setData(kSymbolColumn, Qt::UserRole, static_cast<int>(secondKind));
    second->setData(kSymbolColumn, Qt::UserRole, static_cast<int>(firstKind));
    first->setIcon(kSymbolColumn, KindIcon(secondKind));
    second->setIcon(kSymbolColumn, KindIcon(firstKind));
    const bool firstSelected = first->isSelected();
    first->setSelected(second->isSelected());
    second->setSelected(firstSelected);
}

// An index outside the columns is ignored.
void DownloadReportDialog::SortByColumn(int column) {
    if (column < 0 || column >= kColumnCount)
        return;
    // Clicking the sorted column again reverses its order; a new column starts ascending.
    ascending_ = column == sortedColumn_ ? !ascending_ : true;
    sortedColumn_ = column;
    // The wait cursor is shown for the sort and always restored after it, as nothing here returns
    // early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SortTextItems([&](int row) { return SortKey(row, column); }, [&](int a, int b) { SwapRows(a, b); },
                  ascending_, 0, list_->topLevelItemCount() - 1);
    QApplication::restoreOverrideCursor();
    ShowSortIndicator();
}

// Also called by Fill, so the indicator is shown from the start.
void DownloadReportDialog::ShowSortIndicator() {
    QHeaderView* header = list_->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sortedColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace tessaly
