// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/newfolderdialog.h"

#include "gui/help/helptopic.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace tessaly {

// The context is moved into the member, and both line edits are created as children of the dialog,
// so Qt deletes them together with it.
NewFolderDialog::NewFolderDialog(QWidget* parent, BrowserContext context)
    : QDialog(parent)
    , context_(std::move(context))
    , nameEdit_(new QLineEdit(this))
    , parentEdit_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Add New Folder"));
    SetHelpTopic(this, QStringLiteral("addsecurity.htm"));
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    parentEdit_->setObjectName(QStringLiteral("parentEdit"));
    // The group boxes title the two fields on screen; a screen reader needs the names on the fields.
    nameEdit_->setAccessibleName(QStringLiteral("New directory"));
    parentEdit_->setAccessibleName(QStringLiteral("Parent directory"));
    // The parent field only shows the folder. Add reads the current folder again from the panes
    // and does not use this field, so editing it would not change where the folder is made.
    parentEdit_->setReadOnly(true);
    parentEdit_->setText(context_.panes.CurrentFolder());
    parentEdit_->setMinimumWidth(320);

    auto* add = new QPushButton(QStringLiteral("&Add "), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    add->setObjectName(QStringLiteral("addButton"));
    // Add is the default button and Cancel has no auto-default, so Enter in the name field presses
    // Add.
    add->setDefault(true);
    cancel->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &NewFolderDialog::Add);
    connect(cancel, &QPushButton::clicked, this, &NewFolderDialog::reject);

    auto* nameGroup = new QGroupBox(QStringLiteral("New directory"), this);
    auto* nameForm = new QVBoxLayout(nameGroup);
    nameForm->addWidget(nameEdit_);
    auto* parentGroup = new QGroupBox(QStringLiteral("Parent directory"), this);
    auto* parentForm = new QVBoxLayout(parentGroup);
    parentForm->addWidget(parentEdit_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameGroup);
    layout->addWidget(parentGroup);
    layout->addLayout(buttons);
    nameEdit_->setFocus();
}

// The name must be a single path component. "." or ".." would name the current folder or its
// parent, and a "/" would reach into another folder: "a/b" joined to the parent names b inside a.
// No other characters are refused here.
bool NewFolderDialog::IsFolderName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

void NewFolderDialog::Add() {
    const QString name = nameEdit_->text();
    // A name of only blanks gets its own message. A name that is not all blank goes on untrimmed,
    // so leading or trailing blanks become part of the folder name.
    if (name.trimmed().isEmpty()) {
        context_.messages.Show("Enter a new folder name.", "", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    const QString parent = context_.panes.CurrentFolder();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(parent.toStdString()) / name.toStdString();
    // The checks run left to right, so create_directory runs only when there is a parent and the
    // name is valid. create_directory returns false when it fails and also when the folder already
    // exists, so an existing name also gets "Folder was not created."
    if (parent.isEmpty() || !IsFolderName(name) || !std::filesystem::create_directory(folder, error)) {
        context_.messages.Show("Folder was not created.", "", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // Selecting the new folder makes it current, shows it under its parent and lists it (empty).
    context_.panes.AddSubfolder(name);
    // accept is called only after a successful creation. On every failure above, the dialog stays
    // open and the typed name is kept.
    accept();
}

} // namespace tessaly
