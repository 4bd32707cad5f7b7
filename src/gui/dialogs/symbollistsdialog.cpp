// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/symbollistsdialog.h"

#include "gui/help/helpfile.h"
#include "gui/help/helptopic.h"
#include "gui/library/symbolfilterbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessaly {

namespace {

QString ToQString(const std::string& text) {
    // Database strings are decoded as UTF-8 using their stored length.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Shows the wait cursor while a scope of work lasts.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // The cursor is restored on every way out of the scope, early returns included; override
    // cursors stack, so nested waits each undo one.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

SymbolListsDialog::SymbolListsDialog(QWidget* parent, SymbolDatabase database, MessageBoxes& messages,
                                     const HelpFile& help)
    : QDialog(parent)
    , database_(std::move(database))
    , messages_(messages)
    , help_(help)
    , types_(new QComboBox(this))
    , groups_(new QComboBox(this))
    , list_(new QTreeWidget(this))
    , search_(new SymbolFilterBox(this)) {
    setWindowTitle(QStringLiteral("Listed Securities Dialog"));
    SetHelpTopic(this, QStringLiteral("lists.htm"));
    SetUpChoiceBoxes();
    SetUpList();
    QVBoxLayout* buttons = BuildButtons();
    QGridLayout* choices = BuildChoices();

    auto* left = new QVBoxLayout;
    left->addLayout(choices);
    left->addWidget(new QLabel(QStringLiteral("Symbols:"), this));
    search_->setPlaceholderText(tr("Search names and symbols in every group"));
    search_->setAccessibleName(tr("Search names and symbols"));
    left->addWidget(search_);
    left->addWidget(list_, 1);
    connect(search_, &QLineEdit::textChanged, this, &SymbolListsDialog::FilterRows);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // The types are added before the signals are connected, so filling the box calls no handler on
    // a half-built dialog; setCurrentIndex(0) then emits nothing because the first item is already
    // current, hence the direct call below.
    for (const std::string& entry : database_.TypeEntries())
        types_->addItem(ToQString(entry));
    connect(types_, &QComboBox::currentIndexChanged, this, &SymbolListsDialog::OnTypeSelected);
    connect(groups_, &QComboBox::currentIndexChanged, this, &SymbolListsDialog::OnGroupSelected);
    types_->setCurrentIndex(0);
    OnTypeSelected(0);
}

void SymbolListsDialog::SetUpChoiceBoxes() {
    types_->setObjectName(QStringLiteral("typeBox"));
    groups_->setObjectName(QStringLiteral("groupBox"));
    // The drop-down lists are read out apart from their boxes, so each is named as its box's label.
    types_->view()->setAccessibleName(tr("Type"));
    groups_->view()->setAccessibleName(tr("Group"));
    // Twenty entries show before the drop-down scrolls.
    types_->setMaxVisibleItems(20);
    groups_->setMaxVisibleItems(20);
    groups_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The Group box is sized for 28 characters rather than its longest entry.
    groups_->setMinimumContentsLength(28);
}

// Two columns, Name and Symbol, sorted by a click on their header; several rows can be selected.
void SymbolListsDialog::SetUpList() {
    list_->setObjectName(QStringLiteral("symbolList"));
    list_->setAccessibleName(tr("Securities of the list"));
    // The third column names the group of each security found by a search.
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Symbol"), QStringLiteral("Group")});
    // Hidden until a search lists every group.
    list_->setColumnHidden(2, true);
    list_->setColumnWidth(0, kNameWidth);
    list_->setColumnWidth(1, kSymbolWidth);
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->header()->setSectionsClickable(true);
    // Sorting is done by SortByColumn on a header click, so no arrow shows until the first click.
    list_->header()->setSortIndicatorShown(false);
    list_->header()->setStretchLastSection(false);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    // Room for both columns plus 24 pixels, and at least 300 pixels tall.
    list_->setMinimumSize(kNameWidth + kSymbolWidth + 24, 300);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &SymbolListsDialog::SortByColumn);
}

QVBoxLayout* SymbolListsDialog::BuildButtons() {
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* selectAll = new QPushButton(QStringLiteral("Select All"), this);
    auto* deselectAll = new QPushButton(QStringLiteral("Deselect All"), this);
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &SymbolListsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SymbolListsDialog::reject);
    connect(selectAll, &QPushButton::clicked, this, &SymbolListsDialog::SelectAll);
    connect(deselectAll, &QPushButton::clicked, this, &SymbolListsDialog::DeselectAll);
    connect(helpButton, &QPushButton::clicked, this, [this] { ShowHelpOf(help_, this); });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {ok, cancel, selectAll, deselectAll, helpButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    return buttons;
}

// The Type and Group boxes with their labels.
QGridLayout* SymbolListsDialog::BuildChoices() {
    auto* choices = new QGridLayout;
    auto* typeLabel = new QLabel(QStringLiteral("Type:"), this);
    auto* groupLabel = new QLabel(QStringLiteral("Group:"), this);
    typeLabel->setBuddy(types_);
    groupLabel->setBuddy(groups_);
    choices->addWidget(typeLabel, 0, 0);
    choices->addWidget(types_, 0, 1);
    choices->addWidget(groupLabel, 1, 0);
    choices->addWidget(groups_, 1, 1);
    choices->setColumnStretch(1, 1);
    return choices;
}

void SymbolListsDialog::OnTypeSelected(int position) {
    {
        // The blocker keeps clear and addItem from calling OnGroupSelected again and again; the
        // list is filled once below.
        const QSignalBlocker blocker(groups_);
        groups_->clear();
        if (position >= 0) {
            for (const std::string& group : database_.Groups(position))
                groups_->addItem(ToQString(group));
        }
        // -1 when the type has no groups, which leaves a single-group list empty.
        groups_->setCurrentIndex(groups_->count() > 0 ? 0 : -1);
    }
    OnGroupSelected(groups_->currentIndex());
    // Rows of a new type arrive in database order, so no sort arrow is shown.
    RemoveSortArrows();
}

void SymbolListsDialog::OnGroupSelected(int) {
    // A search already typed keeps the list spanning every group.
    FillList(!search_->text().isEmpty());
    FilterRows();
}

void SymbolListsDialog::FillList(bool everyGroup) {
    const WaitCursor wait;
    QSet<QString> selected;
    // The selection is remembered by symbol, since clear deletes the items.
    for (const QTreeWidgetItem* item : list_->selectedItems())
        selected.insert(item->text(1));
    list_->clear();
    const int type = types_->currentIndex();
    const int chosen = groups_->currentIndex();
    QList<QTreeWidgetItem*> rows;
    QSet<QString> listed;
    // With no type chosen (-1) nothing is listed.
    for (int group = 0; type >= 0 && group < groups_->count(); ++group) {
        if (!everyGroup && group != chosen)
            continue;
        for (const SymbolEntry& entry : database_.Entries(type, group)) {
            const QString symbol = ToQString(entry.symbol);
            // Only across groups is a repeat skipped: a symbol in groups 0 and 2 shows once, named
            // with group 0. Within one group, repeats are kept.
            if (everyGroup && listed.contains(symbol))
                continue;
            listed.insert(symbol);
            rows.append(new QTreeWidgetItem({ToQString(entry.name), symbol, groups_->itemText(group)}));
        }
    }
    // Added in one batch rather than row by row.
    list_->addTopLevelItems(rows);
    for (QTreeWidgetItem* row : rows)
        row->setSelected(selected.contains(row->text(1)));
    list_->setColumnHidden(2, !everyGroup);
    // FilterRows compares this with the search text to decide whether to refill.
    listsEveryGroup_ = everyGroup;
    RemoveSortArrows();
}

void SymbolListsDialog::RemoveSortArrows() {
    list_->header()->setSortIndicatorShown(false);
}

void SymbolListsDialog::SortByColumn(int column) {
    // The same column flips the direction; another starts ascending. As sortColumn_ starts at -1,
    // clicks on columns 0, 0, 1 give ascending, descending, ascending.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    const WaitCursor wait;
    // Texts compare by character code, case-sensitive; selected rows keep their selection.
    const Qt::SortOrder order = ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
    // The order lasts until the next fill, which rebuilds the rows in database order.
    list_->sortItems(column, order);
    list_->header()->setSortIndicator(column, order);
    list_->header()->setSortIndicatorShown(true);
}

void SymbolListsDialog::FilterRows() {
    const QString text = search_->text();
    // Refills only when the mode is wrong: text typed while one group is listed, or text cleared
    // while every group is. Typing the first letter widens the list; clearing it returns to the
    // chosen group.
    if (text.isEmpty() == listsEveryGroup_)
        FillList(!text.isEmpty());
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        // Symbol and name are matched, not the group column; an empty text is in every string, so
        // nothing is hidden.
        const bool hide = !item->text(1).contains(text, Qt::CaseInsensitive) &&
                          !item->text(0).contains(text, Qt::CaseInsensitive);
        item->setHidden(hide);
        // A hidden row is deselected so accept never returns a symbol the user cannot see.
        if (hide)
            item->setSelected(false);
    }
}

void SymbolListsDialog::SelectAll() {
    // With no search text no row is hidden, so all rows are selected.
    if (search_->text().isEmpty()) {
        list_->selectAll();
        return;
    }
    QItemSelection shown;
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        if (!list_->topLevelItem(row)->isHidden())
            shown.select(list_->model()->index(row, 0), list_->model()->index(row, 1));
    // ClearAndSelect replaces any earlier selection, so rows hidden by the search end up
    // unselected.
    list_->selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
}

void SymbolListsDialog::DeselectAll() {
    list_->clearSelection();
}

void SymbolListsDialog::accept() {
    // Cleared first so a second OK does not append to the first result.
    result_.clear();
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list_->topLevelItem(row);
        if (item->isSelected())
            result_ += item->text(1).toStdString() + " ";
    }
    if (result_.empty())
        messages_.Show("No selection has been made.", "", MessageButtons::Ok, MessageIcon::Information);
    QDialog::accept();
}

} // namespace tessaly
