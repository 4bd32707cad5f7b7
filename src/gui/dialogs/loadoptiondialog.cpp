// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/loadoptiondialog.h"

#include "gui/help/helptopic.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

// The list is filled once, from the presets kept in `profile` at construction; presets saved later
// while the dialog is open do not show.
LoadOptionDialog::LoadOptionDialog(const Profile& profile, QWidget* parent)
    : QDialog(parent)
    , profile_(profile)
    , list_(new QListWidget) {
    setWindowTitle(tr("Preset Conversion Options"));
    SetHelpTopic(this, QStringLiteral("convertopt.htm"));
    list_->setObjectName(QStringLiteral("Presets"));
    list_->setAccessibleName(tr("Preset conversion options"));

    QStringList names;
    for (const std::string& name : EnumPresetOptions(profile_))
        names.append(QString::fromStdString(name));
    // Alphabetical as a reader expects it: case only decides between names that are otherwise equal.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // Names are compared ignoring case first, and only a tie falls back to the case-sensitive
        // QString order. For example, "banana", "Apple" and "apple" sort as "Apple", "apple",
        // "banana". The stable sort keeps exact duplicates in the order the profile gave them.
        return folded != 0 ? folded < 0 : a < b;
    });
    list_->addItems(names);
    // An empty list gets no current row, so accept() finds no item and leaves the option unset.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    // A double-click loads the clicked preset, because clicking it first makes it the current
    // item.
    connect(list_, &QListWidget::itemDoubleClicked, this, &LoadOptionDialog::accept);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &LoadOptionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LoadOptionDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

void LoadOptionDialog::accept() {
    // With no current item, option_ keeps what it held, which is nullopt until a preset is loaded.
    if (const QListWidgetItem* item = list_->currentItem())
        option_ = LoadPresetOption(profile_, item->text().toStdString());
    QDialog::accept();
}

} // namespace tessaly
