// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/qtmessageboxes.h"

#include "core/base/version.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tessaly {

// Maps the core's MessageButtons and MessageIcon onto a modal QMessageBox, then maps the clicked
// button back to a MessageAnswer.
MessageAnswer QtMessageBoxes::Show(std::string_view text, std::string_view caption, MessageButtons buttons,
                                   MessageIcon icon) {
    // A box asked for while a dialog is open belongs over that dialog, not behind it.
    QWidget* dialog = QApplication::activeModalWidget();
    // With neither a modal widget nor a parent, the box has no parent window.
    QMessageBox box(dialog ? dialog : parent_);
    box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // A name or an address in the text can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // An empty caption gives the application's title.
    const std::string_view title = caption.empty() ? kApplicationTitle : caption;
    box.setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    // MessageIcon::None leaves the box without an icon.
    switch (icon) {
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::None:
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The choice that changes nothing is the one Enter gives.
        box.setDefaultButton(QMessageBox::No);
        break;
    // Move to Trash is a custom button, so exec() does not return a standard button code. The
    // answer comes from clickedButton() instead, with Ok standing for the move and anything else
    // for Cancel.
    case MessageButtons::MoveToTrashCancel: {
        QPushButton* move = box.addButton(QMessageBox::tr("Move to Trash"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(move);
        box.exec();
        return box.clickedButton() == move ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    }
    // Any result other than Yes, No or Ok becomes Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    default:
        return MessageAnswer::Cancel;
    }
}

} // namespace tessaly
