// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/folderpicker.h"

#include <QFileDialog>

namespace tessaly {

// Directories only, so the user cannot pick a file here.
QString PickFolder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

QString PickCsvFileToSave(QWidget* parent, const QString& title, const QString& start) {
    // A dialog object is used rather than a one-line static call, because the default suffix below
    // can only be set on the object.
    QFileDialog dialog(parent, title, start, QFileDialog::tr("CSV files (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Both a cancel and an accepted dialog with no selection give the empty text that callers read
    // as "cancelled".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

std::filesystem::path OutputFolderFromText(const QString& text, const std::filesystem::path& dataFolder) {
    // Surrounding spaces are trimmed. A text of "  prices " with data folder "/d" gives
    // "/d/prices", while "/x/y" is returned unchanged because it is absolute.
    const std::filesystem::path folder(text.trimmed().toStdString());
    return folder.is_absolute() ? folder : dataFolder / folder;
}

} // namespace tessaly
