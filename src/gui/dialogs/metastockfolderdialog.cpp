// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/metastockfolderdialog.h"

#include "core/datafile/datenumber.h"
#include "gui/dialogs/dialogbutton.h"
#include "gui/dialogs/metastockfoldermodel.h"
#include "gui/dialogs/outputfolders.h"
#include "gui/dialogs/pickerdate.h"
#include "gui/help/helptopic.h"
#include "gui/library/windowdate.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace tessaly {

namespace {

// Sets both names and returns the same pointer, so a control can be named inside a
// member-initializer list.
template <typename Control>
Control* Named(Control* control, const QString& name, const QString& accessibleName) {
    control->setObjectName(name);
    control->setAccessibleName(accessibleName);
    return control;
}

QDateEdit* MakeDateEdit(const QString& name, const QString& accessibleName) {
    auto* edit = Named(new QDateEdit, name, accessibleName);
    // The date boxes use the window's date format, so the range shown agrees with the table's date
    // columns.
    edit->setDisplayFormat(WindowDateFormat());
    return edit;
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    // The buddy makes the label's & mnemonic move focus to the field.
    label->setBuddy(buddy);
    return label;
}

} // namespace

MetaStockFolderDialog::MetaStockFolderDialog(MessageBoxes& messages, Profile& profile, QWidget* parent)
    : QDialog(parent)
    , messages_(messages)
    , profile_(profile)
    , model_(new MetaStockFolderModel(this))
    , sorted_(new QSortFilterProxyModel(this))
    , folderEdit_(Named(new QLineEdit, QStringLiteral("Folder"), tr("MetaStock folder")))
    , table_(Named(new QTableView, QStringLiteral("Securities"), tr("Securities of the folder")))
    , newSymbol_(Named(new QLineEdit, QStringLiteral("NewSymbol"), tr("New symbol")))
    , newName_(Named(new QLineEdit, QStringLiteral("NewName"), tr("New name")))
    , from_(MakeDateEdit(QStringLiteral("From"), tr("First date of the records to delete")))
    , to_(MakeDateEdit(QStringLiteral("To"), tr("Last date of the records to delete")))
    , findName_(Named(new QLineEdit, QStringLiteral("FindName"), tr("Name to find")))
    , browse_(MakeButton(tr("Browse..."), QStringLiteral("Browse"), tr("Browse for a MetaStock folder")))
    , open_(MakeButton(tr("Open"), QStringLiteral("Open"), tr("Open the folder")))
    , rename_(MakeButton(tr("&Rename"), QStringLiteral("Rename"), tr("Rename the selected security")))
    , deleteRecords_(MakeButton(tr("Delete Re&cords"), QStringLiteral("DeleteRecords"),
                                tr("Delete the selected security's records of the date range")))
    , find_(MakeButton(tr("F&ind"), QStringLiteral("Find"), tr("Find the security of that name")))
    , delete_(MakeButton(tr("&Delete"), QStringLiteral("Delete"), tr("Delete the selected securities")))
    , check_(MakeButton(tr("C&heck"), QStringLiteral("Check"), tr("Check the folder for problems")))
    , repair_(MakeButton(tr("Re&pair..."), QStringLiteral("Repair"),
                         tr("Rebuild the folder, keeping the old one beside it"))) {
    setWindowTitle(tr("MetaStock Folder"));
    SetHelpTopic(this, QStringLiteral("metastock.htm#folder"));
    // The proxy sorts by kSortRole, so the date and record columns sort by number instead of by
    // their text. The table starts sorted by symbol.
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(MetaStockFolderModel::kSortRole);
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(MetaStockFolderModel::Symbol, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells cannot be edited in place; renaming goes through the New symbol and New name fields
    // and the Rename button.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // The table's corner button selects every row.
    if (auto* corner = table_->findChild<QAbstractButton*>())
        corner->setAccessibleName(tr("Select all securities"));
    table_->horizontalHeader()->setStretchLastSection(true);
    // Each change of selection refreshes the buttons and, for a single row, fills the edit fields.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MetaStockFolderDialog::ShowSelected);

    auto* close = MakeButton(tr("Close"), QStringLiteral("Close"), tr("Close"));
    connect(browse_, &QPushButton::clicked, this, &MetaStockFolderDialog::Browse);
    connect(open_, &QPushButton::clicked, this, &MetaStockFolderDialog::OpenTypedFolder);
    connect(check_, &QPushButton::clicked, this, &MetaStockFolderDialog::Check);
    connect(repair_, &QPushButton::clicked, this, &MetaStockFolderDialog::Repair);
    connect(close, &QPushButton::clicked, this, &MetaStockFolderDialog::reject);
    // Enter in a field does what its button does.
    connect(folderEdit_, &QLineEdit::returnPressed, this, &MetaStockFolderDialog::OpenTypedFolder);
    // Open, Rename and Find depend on the text of these three fields, so the buttons are refreshed
    // on each edit. New name is not among them because Rename also accepts an empty name.
    for (QLineEdit* edit : {folderEdit_, newSymbol_, findName_})
        connect(edit, &QLineEdit::textChanged, this, &MetaStockFolderDialog::UpdateActions);

    auto* layout = new QGridLayout(this);
    layout->addWidget(BuddyLabel(tr("&Folder"), folderEdit_), 0, 0);
    layout->addWidget(folderEdit_, 0, 1);
    layout->addWidget(browse_, 0, 2);
    layout->addWidget(open_, 0, 3);
    layout->addWidget(table_, 1, 0, 1, 4);
    layout->addWidget(BuildEditRows(), 2, 0, 1, 4);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(check_);
    bottom->addWidget(repair_);
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom, 3, 0, 1, 4);
    layout->setColumnStretch(1, 1);
    resize(720, 480);

    // The remembered folder is only put into the box here; it is opened by showEvent.
    folderEdit_->setText(QString::fromStdString(LastMetaStockFolder(profile_).string()));
    // folder_ is still empty at this point, so Check and Repair start out disabled.
    UpdateActions();
}

void MetaStockFolderDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The folder last used opens with the dialog, unless a caller opened one already.
    if (folder_.empty() && !task_.IsRunning())
        OpenTypedFolder();
}

QWidget* MetaStockFolderDialog::BuildEditRows() {
    connect(rename_, &QPushButton::clicked, this, &MetaStockFolderDialog::Rename);
    connect(deleteRecords_, &QPushButton::clicked, this, &MetaStockFolderDialog::DeleteRecords);
    connect(find_, &QPushButton::clicked, this, &MetaStockFolderDialog::Find);
    connect(delete_, &QPushButton::clicked, this, &MetaStockFolderDialog::Delete);
    // Enter in the name field runs Find directly; Find itself ignores an empty name.
    connect(findName_, &QLineEdit::returnPressed, this, &MetaStockFolderDialog::Find);

    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(BuddyLabel(tr("New &symbol"), newSymbol_), 0, 0);
    grid->addWidget(newSymbol_, 0, 1);
    grid->addWidget(BuddyLabel(tr("New &name"), newName_), 0, 2);
    grid->addWidget(newName_, 0, 3);
    grid->addWidget(rename_, 0, 4);
    grid->addWidget(BuddyLabel(tr("Fro&m"), from_), 1, 0);
    grid->addWidget(from_, 1, 1);
    grid->addWidget(BuddyLabel(tr("&To"), to_), 1, 2);
    grid->addWidget(to_, 1, 3);
    grid->addWidget(deleteRecords_, 1, 4);
    grid->addWidget(BuddyLabel(tr("Find n&ame"), findName_), 2, 0);
    grid->addWidget(findName_, 2, 1, 1, 3);
    grid->addWidget(find_, 2, 4);
    grid->addWidget(delete_, 3, 4);
    grid->setColumnStretch(3, 1);
    return rows;
}

void MetaStockFolderDialog::OpenFolder(const std::filesystem::path& folder) {
    folderEdit_->setText(QString::fromStdString(folder.string()));
    OpenTypedFolder();
}

void MetaStockFolderDialog::Browse() {
    // The picker can be replaced through SetFolderPicker. An empty answer means the choice was
    // cancelled, and the open folder stays as it is.
    const QString folder = pickFolder_(this, tr("Select a MetaStock folder."), folderEdit_->text());
    if (!folder.isEmpty())
        OpenFolder(folder.toStdString());
}

void MetaStockFolderDialog::OpenTypedFolder() {
    const QString text = folderEdit_->text().trimmed();
    if (text.isEmpty())
        return;
    // folder_ is set before the read runs and whether or not it succeeds. Every later task acts on
    // folder_, not on whatever is in the box at the time.
    folder_ = text.toStdString();
    // The path is captured by value, so the task keeps the folder it was started for even if
    // folder_ changes while it runs.
    Run([folder = folder_] { return ReadMetaStockFolder(folder); });
}

std::vector<std::string> MetaStockFolderDialog::SelectedSymbols() const {
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    // selectedRows() follows the order the rows were selected in. Sorting by view row gives table
    // order; for example, clicking view row 3 and then row 0 yields row 0 first. mapToSource then
    // turns each view row into a model row.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> symbols;
    for (const QModelIndex& index : rows)
        symbols.push_back(model_->Row(sorted_->mapToSource(index).row()).symbol);
    return symbols;
}

bool MetaStockFolderDialog::Confirm(const std::string& question) {
    // Only Yes counts as consent; any other answer cancels.
    return messages_.Show(question, "", MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes;
}

void MetaStockFolderDialog::Rename() {
    const std::vector<std::string> symbols = SelectedSymbols();
    const std::string symbol = newSymbol_->text().trimmed().toStdString();
    // Exactly one selected row and a non-blank new symbol are required. The name may be empty and
    // is passed on as typed, minus surrounding spaces.
    if (symbols.size() != 1 || symbol.empty()) {
        messages_.Show("Select one security and give it a symbol to rename it.", "", MessageButtons::Ok,
                       MessageIcon::Information);
        return;
    }
    const std::string name = newName_->text().trimmed().toStdString();
    Run([folder = folder_, old = symbols.front(), symbol, name] {
        MetaStockFolderResult result = RenameMetaStockSecurity(folder, old, symbol, name);
        // found is set to the new symbol, so Apply selects the renamed security under its new
        // name.
        result.found = symbol;
        return result;
    });
}

void MetaStockFolderDialog::Delete() {
    const std::vector<std::string> symbols = SelectedSymbols();
    // Pressing Delete with nothing selected does nothing and asks nothing.
    if (symbols.empty())
        return;
    // One security is named in the question; several are counted. For example, three rows give
    // "Delete these 3 securities from the MetaStock folder ...?".
    const std::string question = symbols.size() == 1
                                     ? "Delete the security " + symbols.front() +
                                           " from the MetaStock folder " + folder_.string() + "?"
                                     : "Delete these " + std::to_string(symbols.size()) +
                                           " securities from the MetaStock folder " + folder_.string() + "?";
    if (!Confirm(question))
        return;
    Run([folder = folder_, symbols] { return DeleteMetaStockSecurities(folder, symbols); });
}

void MetaStockFolderDialog::DeleteRecords() {
    const std::vector<std::string> symbols = SelectedSymbols();
    // Record deletion works on one security only; any other selection count returns silently.
    if (symbols.size() != 1)
        return;
    // The picked days are turned into date numbers for the task, while the question shows them in
    // the window's own format.
    const std::int32_t from = ToDateNumber(CalendarDateOf(from_->date())).Value();
    const std::int32_t to = ToDateNumber(CalendarDateOf(to_->date())).Value();
    const std::string question = "Delete the records of " + symbols.front() + " from " +
                                 WindowDateText(from_->date()).toStdString() + " to " +
                                 WindowDateText(to_->date()).toStdString() + "?";
    if (!Confirm(question))
        return;
    Run([folder = folder_, symbol = symbols.front(), from, to] {
        MetaStockFolderResult result = DeleteMetaStockRecords(folder, symbol, from, to);
        // found is set so the security stays selected once the table reloads.
        result.found = symbol;
        return result;
    });
}

void MetaStockFolderDialog::Find() {
    const std::string name = findName_->text().trimmed().toStdString();
    if (name.empty())
        return;
    // Apply selects the symbol the search returns in found.
    Run([folder = folder_, name] { return FindMetaStockSecurityByName(folder, name); });
}

void MetaStockFolderDialog::Check() {
    // Runs on folder_, the folder last opened, even if that open failed.
    Run([folder = folder_] { return CheckMetaStockFolderTask(folder); });
}

void MetaStockFolderDialog::Repair() {
    const std::string question = "Repair rebuilds the MetaStock folder " + folder_.string() +
                                 " from what can be read of it. The folder as it is now is kept beside it "
                                 "as a backup.\n\nRepair the folder?";
    if (!Confirm(question))
        return;
    Run([folder = folder_] { return RepairMetaStockFolderTask(folder); });
}

void MetaStockFolderDialog::ShowSelected() {
    // The buttons are refreshed before the early return, so they follow any selection, including
    // none or several rows.
    UpdateActions();
    const std::vector<std::string> symbols = SelectedSymbols();
    if (symbols.size() != 1)
        return;
    const QModelIndex current = sorted_->mapToSource(table_->selectionModel()->selectedRows().front());
    const MetaStockFolderRow& row = model_->Row(current.row());
    // Both fields start at the security's current values, so changing only the symbol keeps the
    // old name, and the other way round.
    newSymbol_->setText(QString::fromStdString(row.symbol));
    newName_->setText(QString::fromStdString(row.name));
    from_->setDate(PickerDateOf(ToCalendarDate(DateNumber{row.firstDate})));
    to_->setDate(PickerDateOf(ToCalendarDate(DateNumber{row.firstDate})));
}

// The range of Delete Records starts as the whole folder: its first date to its last.
void MetaStockFolderDialog::ShowFolderDates() {
    // With an empty table, the range keeps whatever dates it held.
    if (model_->rowCount() == 0)
        return;
    // Takes the smallest first date and the largest last date across all rows. For example, rows
    // with firstDate 5 and 3 and lastDate 9 and 12 give the range 3 to 12.
    std::int32_t first = model_->Row(0).firstDate;
    std::int32_t last = model_->Row(0).lastDate;
    for (int row = 1; row < model_->rowCount(); ++row) {
        first = std::min(first, model_->Row(row).firstDate);
        last = std::max(last, model_->Row(row).lastDate);
    }
    from_->setDate(PickerDateOf(ToCalendarDate(DateNumber{first})));
    to_->setDate(PickerDateOf(ToCalendarDate(DateNumber{last})));
}

// A button is on only when it can act: nothing while a task runs, the folder's tasks once a
// folder was tried, the security's ones with the right rows selected and the fields they need.
void MetaStockFolderDialog::UpdateActions() {
    const bool idle = !task_.IsRunning();
    // listed implies idle, so while a task runs selected is 0 and every per-security button turns
    // off.
    const bool listed = idle && model_->rowCount() > 0;
    const std::size_t selected = listed ? table_->selectionModel()->selectedRows().size() : 0;
    browse_->setEnabled(idle);
    open_->setEnabled(idle && !folderEdit_->text().trimmed().isEmpty());
    // The table is disabled while busy, so the selection cannot change under a running task.
    table_->setEnabled(idle);
    rename_->setEnabled(selected == 1 && !newSymbol_->text().trimmed().isEmpty());
    deleteRecords_->setEnabled(selected == 1);
    from_->setEnabled(selected == 1);
    to_->setEnabled(selected == 1);
    delete_->setEnabled(selected > 0);
    find_->setEnabled(listed && !findName_->text().trimmed().isEmpty());
    // Check and Repair need folder_ to be set, which happens on any attempt to open a folder, even
    // one that failed.
    check_->setEnabled(idle && !folder_.empty());
    repair_->setEnabled(idle && !folder_.empty());
    // The busy cursor covers the whole dialog for as long as a task runs.
    setCursor(idle ? Qt::ArrowCursor : Qt::BusyCursor);
}

void MetaStockFolderDialog::Run(std::function<MetaStockFolderResult()> task) {
    // Only one task runs at a time; a request made while one is running is dropped without notice.
    if (task_.IsRunning())
        return;
    // The task ignores its TaskContext. The result goes to Apply, which captures this; task_ is a
    // member and waits for a running task when the dialog goes away.
    task_.Start<MetaStockFolderResult>([task = std::move(task)](TaskContext&) { return task(); },
                                       [this](const MetaStockFolderResult& result) { Apply(result); });
    // Called after Start, so IsRunning is already true and the buttons turn off for the task's
    // duration.
    UpdateActions();
}

namespace {

// Joins lines with newlines and leaves no trailing one; for example, {"a", "b"} becomes "a\nb". An
// empty first line adds no separator, so {"", "b"} becomes "b".
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

void MetaStockFolderDialog::Apply(const MetaStockFolderResult& result) {
    // Resetting the model clears the selection. The folder-wide date range is filled first, then
    // SelectSymbol may select a row, and ShowSelected then fills the fields from that row.
    model_->SetRows(result.rows);
    ShowFolderDates();
    if (result.found)
        SelectSymbol(*result.found);
    // A folder that lists is the one to open next time.
    if (!result.rows.empty() || result.errors.empty())
        RememberMetaStockFolder(profile_, folder_);
    // Runs after the rows and selection are final, so the buttons match the new table.
    UpdateActions();
    // Errors are shown before the report, and a single result can produce both boxes.
    if (!result.errors.empty())
        messages_.Show(Lines(result.errors), "", MessageButtons::Ok, MessageIcon::Warning);
    if (!result.report.empty())
        messages_.Show(Lines(result.report), "", MessageButtons::Ok, MessageIcon::Information);
    // Emitted last, after the table, the buttons and the message boxes have all been dealt with.
    Q_EMIT TaskFinished();
}

void MetaStockFolderDialog::SelectSymbol(const std::string& symbol) {
    // Searches view rows in the table's order and compares the Symbol cell exactly, case included.
    // The first match is selected; with no match the selection stays empty.
    for (int row = 0; row < sorted_->rowCount(); ++row) {
        const QModelIndex index = sorted_->index(row, MetaStockFolderModel::Symbol);
        if (index.data().toString().toStdString() == symbol) {
            // Selecting the row fires selectionChanged, so ShowSelected fills the edit fields.
            table_->selectRow(row);
            table_->scrollTo(index);
            return;
        }
    }
}

} // namespace tessaly
