// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/checklibrarydialog.h"

#include "core/base/clock.h"
#include "core/base/numbers.h"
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

CheckLibraryDialog::CheckLibraryDialog(std::filesystem::path folder, OpenFinding open, Profile* profile,
                                       QWidget* parent)
    : QDialog(parent)
    , folder_(std::move(folder))
    , open_(std::move(open))
    , profile_(profile)
    , sorted_(new QSortFilterProxyModel(this))
    , table_(new QTableView(this))
    , filter_(new QLineEdit(this))
    , summary_(new QLabel(this))
    , again_(new QPushButton(tr("Check &Again"), this)) {
    setWindowTitle(tr("Check Library — %1").arg(QString::fromStdString(folder_.filename().string())));
    SetHelpTopic(this, QStringLiteral("checklibrary.htm"));
    sorted_->setSourceModel(&model_);
    sorted_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    sorted_->setFilterKeyColumn(-1);
    table_->setModel(sorted_);
    table_->setAccessibleName(tr("Findings"));
    table_->setSortingEnabled(true);
    table_->sortByColumn(HealthFindingsModel::SecurityColumn, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Enter, or a double-click where the style does not open items with one click.
    connect(table_, &QAbstractItemView::activated, this, &CheckLibraryDialog::OpenCurrent);
    filter_->setPlaceholderText(tr("Filter findings"));
    filter_->setAccessibleName(tr("Filter findings"));
    filter_->setClearButtonEnabled(true);
    connect(filter_, &QLineEdit::textChanged, sorted_, &QSortFilterProxyModel::setFilterFixedString);
    summary_->setAccessibleName(tr("Check summary"));
    summary_->setWordWrap(true);
    again_->setAccessibleName(tr("Check again"));
    connect(again_, &QPushButton::clicked, this, &CheckLibraryDialog::StartCheck);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(again_, QDialogButtonBox::ActionRole);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(filter_);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(760, 420);
}

CheckLibraryDialog::~CheckLibraryDialog() {
    task_.Stop();
}

void CheckLibraryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        StartCheck();
    }
}

bool CheckLibraryDialog::StartCheck() {
    if (task_.IsRunning())
        return false;
    summary_->setText(tr("Checking %1 ...").arg(QString::fromStdString(folder_.string())));
    again_->setEnabled(false);
    auto* progress = new ProgressWindow(this, tr("Checking ..."), profile_);
    progress->Follow(task_);
    using Results = std::vector<SecurityHealth>;
    return task_.Start<Results>(
        [folder = folder_](TaskContext& context) {
            HealthOptions options;
            options.today = Clock::Instance().Today();
            options.progress = &context;
            return CheckFolderHealth(folder, {}, options);
        },
        [this, progress](const Results& results) {
            delete progress;
            ShowResults(results, task_.IsCancelled());
        });
}

void CheckLibraryDialog::ShowResults(const std::vector<SecurityHealth>& results, bool cancelled) {
    model_.SetResults(results);
    table_->resizeColumnsToContents();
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
    summary_->setText(cancelled ? tr("Cancelled. ") + text : text);
    again_->setEnabled(true);
    if (model_.rowCount() > 0) {
        table_->setFocus();
        table_->selectRow(0);
    }
    Q_EMIT Checked();
}

void CheckLibraryDialog::OpenCurrent() {
    const QModelIndex current = sorted_->mapToSource(table_->currentIndex());
    if (!current.isValid() || !open_)
        return;
    const HealthFindingsModel::Row& row = model_.RowAt(current.row());
    open_(row.fileName, row.finding.first, row.finding.last);
}

// The table has opened the security on Enter; the dialog's buttons are not to take the key too.
void CheckLibraryDialog::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && table_->hasFocus())
        return;
    QDialog::keyPressEvent(event);
}

} // namespace tessaly
