// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/saveoptiondialog.h"

#include "gui/help/helptopic.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessaly {

// The option is copied into option_, so the preset holds the values shown when the dialog opened.
SaveOptionDialog::SaveOptionDialog(Profile& profile, const ConversionOption& option, MessageBoxes& messages,
                                   QWidget* parent)
    : QDialog(parent)
    , profile_(profile)
    , option_(option)
    , messages_(messages)
    , name_(new QLineEdit(QStringLiteral("MyOption"))) {
    setWindowTitle(tr("Custom Conversion Option"));
    SetHelpTopic(this, QStringLiteral("convertopt.htm"));
    name_->setObjectName(QStringLiteral("Name"));
    // The suggested name is selected, so typing replaces it.
    name_->selectAll();

    auto* group = new QGroupBox(tr("Custom option name"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(name_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &SaveOptionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SaveOptionDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

// An empty name or a failed save keeps the dialog open; only a successful save reaches
// QDialog::accept(), which makes exec() return Accepted.
void SaveOptionDialog::accept() {
    const std::string name = name_->text().toStdString();
    if (name.empty()) {
        messages_.Show("Please enter the name of your conversion option.", "", MessageButtons::Ok,
                       MessageIcon::Warning);
        name_->setFocus();
        return;
    }
    // After an error, the user can try again, for example with another name, without reopening the
    // dialog.
    if (!SavePresetOption(profile_, name, option_)) {
        messages_.Show("The conversion option \"" + name + "\" could not be saved.", "", MessageButtons::Ok,
                       MessageIcon::Error);
        return;
    }
    QDialog::accept();
}

} // namespace tessaly
