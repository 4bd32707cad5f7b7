// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/checklibrarydialog.h"

#include "core/base/clock.h"
#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/healthjournal.h"
#include "core/health/healthcache.h"
#include "core/symbols/symboldatabase.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/help/helptopic.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

// journal_ stays empty when no program folder is given, and is otherwise that folder joined with
// kHealthJournalFileName. It is passed to both healing and confirming.
CheckLibraryDialog::CheckLibraryDialog(std::filesystem::path folder, OpenFinding open,
                                       MakeHealingSources sources, std::filesystem::path programFolder,
                                       Profile* profile, QWidget* parent)
    : QDialog(parent)
    , folder_(std::move(folder))
    , open_(std::move(open))
    , sources_(std::move(sources))
    , programFolder_(std::move(programFolder))
    , journal_(programFolder_.empty() ? std::filesystem::path()
                                      : programFolder_ / std::string(kHealthJournalFileName))
    , profile_(profile)
    , sorted_(new QSortFilterProxyModel(this))
    , table_(new QTableView(this))
    , filter_(new QLineEdit(this))
    , summary_(new QLabel(this))
    , again_(new QPushButton(tr("Check &Again"), this))
    , heal_(new QPushButton(tr("&Heal"), this))
    , confirm_(new QPushButton(tr("C&onfirm"), this)) {
    task_.SetWorkName(tr("A check of the library"));
    // A folder given with a slash at its end has an empty file name: its parent's is the one shown.
    const std::filesystem::path shown = folder_.has_filename() ? folder_ : folder_.parent_path();
    setWindowTitle(tr("Check Library — %1").arg(QString::fromStdString(shown.filename().string())));
    SetHelpTopic(this, QStringLiteral("checklibrary.htm"));
    // The table shows the proxy, so every view index must be mapped with mapToSource before it is
    // used as a row of model_.
    sorted_->setSourceModel(&model_);
    sorted_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the filter match text in any column.
    sorted_->setFilterKeyColumn(-1);
    table_->setModel(sorted_);
    table_->setAccessibleName(tr("Findings"));
    table_->setSortingEnabled(true);
    table_->sortByColumn(HealthFindingsModel::SecurityColumn, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Enter, or a double-click where the style does not open items with one click.
    connect(table_, &QAbstractItemView::activated, this, &CheckLibraryDialog::OpenCurrent);
    filter_->setPlaceholderText(tr("Filter findings"));
    filter_->setAccessibleName(tr("Filter findings"));
    filter_->setClearButtonEnabled(true);
    // Each edit filters with the plain typed text, case-insensitively as set above.
    connect(filter_, &QLineEdit::textChanged, sorted_, &QSortFilterProxyModel::setFilterFixedString);
    summary_->setAccessibleName(tr("Check summary"));
    summary_->setWordWrap(true);
    again_->setAccessibleName(tr("Check again"));
    connect(again_, &QPushButton::clicked, this, &CheckLibraryDialog::StartCheck);
    heal_->setAccessibleName(tr("Heal the selected findings"));
    heal_->setToolTip(tr("Mend the selected findings from the quote source where it confirms them"));
    // Without a source factory, Heal is hidden, and Heal() also returns at once.
    heal_->setVisible(static_cast<bool>(sources_));
    connect(heal_, &QPushButton::clicked, this, &CheckLibraryDialog::Heal);
    confirm_->setAccessibleName(tr("Confirm the selected holes"));
    confirm_->setToolTip(
        tr("Mark the selected holes as days the market did not trade; they are not reported again"));
    connect(confirm_, &QPushButton::clicked, this, &CheckLibraryDialog::Confirm);
    // Any selection change re-evaluates whether Heal and Confirm apply.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CheckLibraryDialog::UpdateButtons);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(heal_, QDialogButtonBox::ActionRole);
    buttons->addButton(confirm_, QDialogButtonBox::ActionRole);
    buttons->addButton(again_, QDialogButtonBox::ActionRole);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(filter_);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(760, 420);
    // With no results and no selection yet, both action buttons start disabled.
    UpdateButtons();
}

// The task is stopped before the dialog's members go away, because the completion callbacks
// capture this.
CheckLibraryDialog::~CheckLibraryDialog() {
    task_.Stop();
}

// The first check waits until the dialog is shown. started_ keeps a later re-show from starting
// another one.
void CheckLibraryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        StartCheck();
    }
}

// This returns false and does nothing while a task runs. Otherwise it disables the actions,
// attaches a progress window, and returns whatever Start returns.
bool CheckLibraryDialog::StartCheck() {
    if (task_.IsRunning())
        return false;
    summary_->setText(tr("Checking %1 ...").arg(QString::fromStdString(folder_.string())));
    again_->setEnabled(false);
    heal_->setEnabled(false);
    confirm_->setEnabled(false);
    auto* progress = new ProgressWindow(this, tr("Checking ..."), profile_);
    progress->Follow(task_);
    using Results = std::vector<SecurityHealth>;
    return task_.Start<Results>(
        [folder = folder_, program = programFolder_](TaskContext& context) {
            const SymbolMarkets markets =
                SymbolMarkets::FromExchanges(SymbolDatabase::LoadInstalled().SymbolExchanges());
            HealthOptions options;
            options.today = Clock::Instance().Today();
            options.progress = &context;
            options.markets = &markets;
            Results results = CheckFolderHealth(folder, {}, options);
            // The counts of a whole check are the ones the securities list shows.
            std::string error;
            // The cache is written only for a check that finished uncancelled and only when a
            // program folder is known. A save error is not reported.
            if (!program.empty() && !context.Cancelled())
                HealthCache::Save(program, folder, results, error);
            return results;
        },
        [this, progress](const Results& results) {
            // The progress window is deleted here, in the completion callback, on both normal and
            // cancelled ends.
            delete progress;
            ShowResults(results, task_.IsCancelled());
        });
}

void CheckLibraryDialog::ShowResults(const std::vector<SecurityHealth>& results, bool cancelled) {
    model_.SetResults(results);
    table_->resizeColumnsToContents();
    // Findings are counted by model rows, and securities by those with any finding. For example, 3
    // rows across 2 of 50 checked securities gives "3 findings in 2 of 50 securities."
    const auto withFindings = std::count_if(results.begin(), results.end(),
                                            [](const SecurityHealth& h) { return !h.findings.empty(); });
    const QString count = QString::fromStdString(FormatCount(static_cast<std::int64_t>(results.size())));
    QString text;
    const QString findings = QString::fromStdString(FormatCount(model_.rowCount()));
    const QString securities = QString::fromStdString(FormatCount(withFindings));
    if (model_.rowCount() == 0)
        text = tr("No findings: %1 securities checked.").arg(count);
    else if (model_.rowCount() == 1)
        text = tr("1 finding in %1 of %2 securities.").arg(securities, count);
    else
        text = tr("%1 findings in %2 of %3 securities.").arg(findings, securities, count);
    if (model_.rowCount() > 0)
        text += tr(" Enter or a double-click opens a security.");
    // A cancelled check still shows the partial results, with "Cancelled. " put in front.
    summary_->setText(cancelled ? tr("Cancelled. ") + text : text);
    again_->setEnabled(true);
    if (!changes_.isEmpty())
        text = changes_ + QLatin1Char('\n') + text;
    // Focusing the table and selecting its first sorted row lets Enter open that security right
    // away.
    if (model_.rowCount() > 0) {
        table_->setFocus();
        table_->selectRow(0);
    }
    UpdateButtons();
    Q_EMIT Checked();
}

std::vector<SecurityHealth> CheckLibraryDialog::Selected(bool holesOnly) const {
    std::vector<SecurityHealth> selected;
    // The selected view rows are mapped to model rows and grouped into one SecurityHealth per file
    // name, in selection order. For example, rows A hole, A gap and B hole give A[hole] and
    // B[hole] with holesOnly.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        const HealthFindingsModel::Row& row = model_.RowAt(sorted_->mapToSource(index).row());
        if (holesOnly && row.finding.kind != FindingKind::Hole)
            continue;
        auto security = std::find_if(selected.begin(), selected.end(),
                                     [&](const SecurityHealth& s) { return s.fileName == row.fileName; });
        // A new group takes the row's symbol and file name and starts with no findings, then gets
        // this row's finding.
        if (security == selected.end())
            security = selected.insert(selected.end(), {row.symbol, row.fileName, {}});
        security->findings.push_back(row.finding);
    }
    return selected;
}

void CheckLibraryDialog::UpdateButtons() {
    // Heal needs any selected finding, and Confirm needs at least one selected hole. Both stay off
    // while a check, heal or confirm task runs.
    const bool idle = !task_.IsRunning();
    heal_->setEnabled(idle && !Selected(false).empty());
    confirm_->setEnabled(idle && !Selected(true).empty());
}

void CheckLibraryDialog::Heal() {
    std::vector<SecurityHealth> selected = Selected(false);
    if (selected.empty() || !sources_ || task_.IsRunning())
        return;
    auto* progress = new ProgressWindow(this, tr("Healing ..."), profile_);
    progress->Follow(task_);
    heal_->setEnabled(false);
    // The healing sources are made inside the worker with the task's cancel flag, so a cancel can
    // reach them. HealFolder gets the journal path.
    task_.Start<FolderHealing>(
        [folder = folder_, selected = std::move(selected), make = sources_,
         journal = journal_](TaskContext& context) {
            const HealingSources sources = make(context.CancelFlag());
            Healer healer(*sources.source, sources.fallback.get());
            const SymbolMarkets markets =
                SymbolMarkets::FromExchanges(SymbolDatabase::LoadInstalled().SymbolExchanges());
            healer.SetSymbolMarkets(&markets);
            return HealFolder(folder, selected, healer, journal, &context);
        },
        [this, progress](const FolderHealing& healing) {
            delete progress;
            QStringList lines;
            // Each security reports its healed days with the new line, then holes both sources
            // lack, then findings left and why. Errors are listed after all securities.
            for (const SecurityHealing& security : healing.securities) {
                const QString symbol = QString::fromStdString(security.symbol);
                for (const HealedRecord& record : security.outcome.healed)
                    lines << tr("%1 %2: %3")
                                 .arg(symbol, QString::fromStdString(IsoText(record.day)),
                                      QString::fromStdString(record.newLine));
                for (const Finding& hole : security.outcome.confirmed)
                    lines << tr("%1 %2: confirmed, the sources have no bar for it either")
                                 .arg(symbol, QString::fromStdString(IsoText(hole.first)));
                for (const auto& [finding, why] : security.outcome.left)
                    lines << tr("%1 %2: left, %3")
                                 .arg(symbol, QString::fromUtf8(FindingKindName(finding.kind)),
                                      QString::fromStdString(why));
            }
            for (const std::string& error : healing.errors)
                lines << QString::fromStdString(error);
            // ShowChanges keeps these lines and starts a new check so that the table reflects the
            // mended files.
            ShowChanges(lines.join(QLatin1Char('\n')));
        });
}

void CheckLibraryDialog::Confirm() {
    std::vector<SecurityHealth> holes = Selected(true);
    if (holes.empty() || task_.IsRunning())
        return;
    confirm_->setEnabled(false);
    // Confirming runs without a progress window and is not cancellable from here.
    task_.Start<std::optional<std::string>>(
        [folder = folder_, holes, journal = journal_](TaskContext&) {
            return ConfirmHoles(folder, holes, journal);
        },
        [this, holes](const std::optional<std::string>& error) {
            QStringList lines;
            for (const SecurityHealth& security : holes)
                for (const Finding& hole : security.findings)
                    lines << tr("%1 %2: confirmed as a closure")
                                 .arg(QString::fromStdString(security.symbol),
                                      QString::fromStdString(IsoText(hole.first)));
            // On an error, the error message alone replaces the list of holes, since none can be
            // assumed confirmed.
            if (error)
                lines = QStringList{QString::fromStdString(*error)};
            ShowChanges(lines.join(QLatin1Char('\n')));
        });
}

// Keeps what was done for the summary and checks the folder again.
void CheckLibraryDialog::ShowChanges(const QString& changes) {
    // Changed is emitted before the re-check so listeners learn of the file changes even if the
    // check is cancelled.
    changes_ = changes;
    Q_EMIT Changed();
    StartCheck();
}

void CheckLibraryDialog::OpenCurrent() {
    // The current view index is mapped to the model. Nothing happens with no current row or no
    // open_ callback.
    const QModelIndex current = sorted_->mapToSource(table_->currentIndex());
    if (!current.isValid() || !open_)
        return;
    const HealthFindingsModel::Row& row = model_.RowAt(current.row());
    // open_ receives the file and the first and last day of the finding so the security can be
    // shown at that span.
    open_(row.fileName, row.finding.first, row.finding.last);
}

// The table has opened the security on Enter; the dialog's buttons are not to take the key too.
void CheckLibraryDialog::keyPressEvent(QKeyEvent* event) {
    // Enter or Return with the table focused is swallowed, so the default button does not act on
    // it as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && table_->hasFocus())
        return;
    QDialog::keyPressEvent(event);
}

} // namespace tessaly
