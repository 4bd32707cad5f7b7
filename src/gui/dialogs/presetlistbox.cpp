// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/presetlistbox.h"

#include "gui/dialogs/dialogbutton.h"
#include "gui/dialogs/saveoptiondialog.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace tessaly {

namespace {

// Alphabetical as a reader expects it: case only decides between names that are otherwise equal.
bool ComesBefore(const QListWidgetItem* a, const QListWidgetItem* b) {
    // The case-insensitive comparison decides first, so "apple" comes before "Banana" even though
    // 'B' sorts before 'a' by code unit. Only names equal apart from case fall to the
    // case-sensitive operator<. For example, "ABC" comes before "abc" because upper-case letters
    // have lower code units.
    const int folded = a->text().compare(b->text(), Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a->text() < b->text();
}

} // namespace

// The constructor connects the buttons and the list to the private slots, then fills the list with
// Refresh, which also enables or disables the buttons that need a selection.
PresetListBox::PresetListBox(Profile& profile, MessageBoxes& messages,
                             std::function<ConversionOption()> shown, QWidget* parent)
    : QGroupBox(tr("Presets"), parent)
    , profile_(profile)
    , messages_(messages)
    , shown_(std::move(shown))
    , list_(new QListWidget)
    , load_(MakeButton(tr("&Load"), QStringLiteral("Load"), tr("Show the selected preset")))
    , rename_(MakeButton(tr("Rena&me"), QStringLiteral("RenamePreset"), tr("Rename the selected preset")))
    , delete_(MakeButton(tr("De&lete"), QStringLiteral("DeletePreset"), tr("Delete the selected preset"))) {
    list_->setObjectName(QStringLiteral("Presets"));
    list_->setAccessibleName(tr("Preset conversion options"));
    // Only the platform's edit key or Rename opens the editor in place, so a double click is left
    // free for Load.
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Save needs no selection, so it is not kept as a member and UpdateButtons never disables it.
    auto* save = MakeButton(tr("&Save..."), QStringLiteral("Save"), tr("Save the options shown as a preset"));
    connect(load_, &QPushButton::clicked, this, &PresetListBox::Load);
    connect(save, &QPushButton::clicked, this, &PresetListBox::Save);
    connect(rename_, &QPushButton::clicked, this, &PresetListBox::Rename);
    connect(delete_, &QPushButton::clicked, this, &PresetListBox::Delete);
    connect(list_, &QListWidget::itemDoubleClicked, this, &PresetListBox::Load);
    // Refresh blocks the list's signals, so only the user's own edits reach OnEdited.
    connect(list_, &QListWidget::itemChanged, this, &PresetListBox::OnEdited);
    connect(list_, &QListWidget::currentRowChanged, this, &PresetListBox::UpdateButtons);

    auto* layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0, 1, 4);
    layout->addWidget(load_, 1, 0);
    layout->addWidget(save, 1, 1);
    layout->addWidget(rename_, 1, 2);
    layout->addWidget(delete_, 1, 3);
    Refresh();
}

// Each item keeps in Qt::UserRole the 1-based place of its name in EnumPresetOptions' order, which
// is the number the core preset calls take; sorting for display keeps that number with its name.
// For example, names {"b", "A"} give b→1 and A→2 and show as A, b. Because numbers start at 1, 0
// matches no item.
void PresetListBox::Refresh(int number) {
    // Without the blocker, setCurrentItem and setCurrentRow would emit currentRowChanged while the
    // list is half built; UpdateButtons runs once at the end instead.
    const QSignalBlocker blocker(list_);
    list_->clear();
    std::vector<QListWidgetItem*> items;
    const std::vector<std::string> names = EnumPresetOptions(profile_);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(names[i]));
        item->setData(Qt::UserRole, static_cast<int>(i) + 1);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        items.push_back(item);
    }
    // A stable sort keeps enumeration order among items the comparison treats as equal, that is,
    // identical names.
    std::stable_sort(items.begin(), items.end(), ComesBefore);
    for (QListWidgetItem* item : items) {
        list_->addItem(item);
        // The default number 0 matches no item, so the first row is selected below instead.
        if (item->data(Qt::UserRole).toInt() == number)
            list_->setCurrentItem(item);
    }
    // An empty list stays without a current item, and UpdateButtons then disables Load, Rename and
    // Delete.
    if (!list_->currentItem() && list_->count() > 0)
        list_->setCurrentRow(0);
    UpdateButtons();
}

// Returns 0 when nothing is selected, which matches no item's number.
int PresetListBox::CurrentNumber() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void PresetListBox::UpdateButtons() {
    const bool selected = list_->currentItem() != nullptr;
    load_->setEnabled(selected);
    rename_->setEnabled(selected);
    delete_->setEnabled(selected);
}

void PresetListBox::Load() {
    // Loaded is emitted only when the core returns an option; otherwise the click has no visible
    // effect.
    if (const auto option = LoadPresetOptionNumber(profile_, CurrentNumber()))
        Q_EMIT Loaded(*option);
}

void PresetListBox::Save() {
    // shown_ is called at click time, so the dialog saves what the controls show now; the dialog
    // itself writes the preset on accept.
    SaveOptionDialog dialog(profile_, shown_(), messages_, this);
    if (dialog.exec() == QDialog::Accepted)
        Refresh(static_cast<int>(EnumPresetOptions(profile_).size()));
}

void PresetListBox::Rename() {
    // The rename itself happens in OnEdited once the editor commits the text.
    if (QListWidgetItem* item = list_->currentItem())
        list_->editItem(item);
}

void PresetListBox::OnEdited(QListWidgetItem* item) {
    const int number = item->data(Qt::UserRole).toInt();
    // Surrounding spaces are dropped, so "  Daily " is stored as "Daily", and a name of only
    // spaces counts as empty. Whether the name is refused or the write fails, the rebuild below
    // reads names from the profile, so the old name reappears.
    const QString name = item->text().trimmed();
    if (name.isEmpty())
        messages_.Show("A preset needs a name; it keeps the one it had.", "", MessageButtons::Ok,
                       MessageIcon::Information);
    else if (!RenamePresetOption(profile_, number, name.toStdString()))
        messages_.Show("The preset could not be renamed: the settings cannot be written.", "",
                       MessageButtons::Ok, MessageIcon::Warning);
    // The list is rebuilt once the editor has let go of the item.
    QMetaObject::invokeMethod(
        this, [this, number] { Refresh(number); }, Qt::QueuedConnection);
}

void PresetListBox::Delete() {
    const QListWidgetItem* item = list_->currentItem();
    if (!item)
        return;
    // The question quotes the name as the list shows it.
    const std::string question = "Delete the preset " + item->text().toStdString() + "?";
    if (messages_.Show(question, "", MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
        return;
    // The list is rebuilt whether or not the delete succeeded, so it always matches the settings.
    if (!DeletePresetOption(profile_, CurrentNumber()))
        messages_.Show("The preset could not be deleted: the settings cannot be written.", "",
                       MessageButtons::Ok, MessageIcon::Warning);
    // No number is passed, so the first preset in alphabetical order becomes selected.
    Refresh();
}

} // namespace tessaly
