// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/hyperlink.h"

#include "core/base/messageboxes.h"
#include "core/base/version.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tessaly {

namespace {

// Starts a program with its arguments, never through a shell.
int StartProgram(const QStringList& command) {
    // An empty command or empty program name is reported as file-not-found, like a program that
    // cannot be located.
    if (command.isEmpty() || command.front().isEmpty())
        return kOpenErrorFileNotFound;
    const QString& program = command.front();
    // A name containing '/' is taken as a path as it stands; a bare name is searched for on the
    // executable search path.
    const QString path =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    // Each failure maps to its own code: a missing path or a folder gives file-not-found, a
    // non-executable file gives access-denied, and a failed start gives bad-program.
    if (path.isEmpty() || !info.exists() || info.isDir())
        return kOpenErrorFileNotFound;
    if (!info.isExecutable())
        return kOpenErrorAccessDenied;
    if (!QProcess::startDetached(info.absoluteFilePath(), command.mid(1)))
        return kOpenErrorBadProgram;
    return kOpenLinkSucceeded;
}

} // namespace

HyperLink::HyperLink(QWidget* parent)
    : HyperLink(QString(), parent) {}

HyperLink::HyperLink(const QString& text, QWidget* parent)
    : QLabel(parent) {
    // Plain text, so an address containing '<' or '&' is shown literally and never read as rich
    // text.
    setTextFormat(Qt::PlainText);
    setText(text);
    // Tab focus lets the keyboard reach the link for Space and Enter without a mouse click moving
    // focus onto it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(LinkAddress());
    // Font before colour and size, because FitToText measures the text in the underlined font.
    ApplyFont();
    ApplyColour();
    FitToText();
}

void HyperLink::SetLinkAddress(const QString& address) {
    address_ = address;
    // An empty label takes the address as its text, so the link never shows blank.
    if (text().isEmpty())
        setText(address);
    setToolTip(LinkAddress());
    FitToText();
}

QString HyperLink::LinkAddress() const {
    return address_.isEmpty() ? text() : address_;
}

void HyperLink::SetUnderlined(bool underlined) {
    underlined_ = underlined;
    ApplyFont();
    FitToText();
}

void HyperLink::SetLinkColour(const QColor& colour) {
    linkColour_ = colour;
    ApplyColour();
}

void HyperLink::SetVisitedColour(const QColor& colour) {
    visitedColour_ = colour;
    ApplyColour();
}

void HyperLink::SetHoverColour(const QColor& colour) {
    hoverColour_ = colour;
    ApplyColour();
}

QColor HyperLink::HoverColour() const {
    // An invalid hover colour falls back to the application's highlight colour at the moment it is
    // read.
    return hoverColour_.isValid() ? hoverColour_ : QApplication::palette().color(QPalette::Highlight);
}

void HyperLink::SetVisited(bool visited) {
    visited_ = visited;
    ApplyColour();
}

void HyperLink::SetLinkCursor(std::optional<QCursor> linkCursor) {
    // The arrow cursor is treated like no cursor at all, so the link always shows some hand-like
    // cursor.
    if (!linkCursor || linkCursor->shape() == Qt::ArrowCursor)
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(*linkCursor);
}

void HyperLink::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitToText();
}

QColor HyperLink::TextColour() const {
    if (hovered_)
        return HoverColour();
    // Hover wins over visited, and visited over the plain link colour.
    return visited_ ? visitedColour_ : linkColour_;
}

void HyperLink::ApplyFont() {
    QFont underlinedFont = font();
    underlinedFont.setUnderline(underlined_);
    // The flag tells changeEvent that this font change comes from the link itself, so it does not
    // reapply the font in a loop.
    applying_ = true;
    setFont(underlinedFont);
    applying_ = false;
}

void HyperLink::ApplyColour() {
    QPalette colours = palette();
    // Both roles are set so the text is drawn in the chosen colour whichever role the style uses
    // for a label.
    colours.setColor(QPalette::WindowText, TextColour());
    colours.setColor(QPalette::Text, TextColour());
    applying_ = true;
    setPalette(colours);
    applying_ = false;
    update();
}

void HyperLink::FitToText() {
    // With auto-size off, lifts the fixed size set by an earlier fit so the label can be resized
    // freely again.
    if (!autoSize_) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    const QSize textSize = QLabel::sizeHint();
    const QRect old = geometry();
    QPoint topLeft = old.topLeft();
    // Keeps the centre where it was. For example, an old height of 30 and a text height of 20 move
    // the top down by 5.
    if (alignment() & Qt::AlignVCenter)
        topLeft.ry() += (old.height() - textSize.height()) / 2;
    if (alignment() & Qt::AlignHCenter)
        topLeft.rx() += (old.width() - textSize.width()) / 2;
    else if (alignment() & Qt::AlignRight)
        topLeft.rx() = old.right() + 1 - textSize.width();
    setFixedSize(textSize);
    // In a layout the layout places the control; on its own it keeps the edge its alignment names.
    if (!parentWidget() || !parentWidget()->layout())
        move(topLeft);
}

void HyperLink::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    ApplyColour();
    QLabel::enterEvent(event);
}

void HyperLink::leaveEvent(QEvent* event) {
    hovered_ = false;
    ApplyColour();
    QLabel::leaveEvent(event);
}

void HyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Fires only when the release lands inside the label, so pressing and then dragging off the
    // link cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        FollowLink();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void HyperLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        FollowLink();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void HyperLink::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A font arriving from outside, such as one inherited from the parent, may drop the underline;
    // this restores it and refits the size.
    if (event->type() == QEvent::FontChange && !applying_ && font().underline() != underlined_) {
        ApplyFont();
        FitToText();
    }
}

void HyperLink::FollowLink() {
    const QString address = LinkAddress();
    // Openers set with SetOpeners are used; otherwise the default LinkOpeners apply.
    const int result = openers_ ? OpenLink(address, *openers_) : OpenLink(address);
    // Any code of kOpenLinkSucceeded (33) or above counts as success: the link is marked visited
    // and Opened is emitted.
    if (result > kOpenLinkSucceeded - 1) {
        SetVisited(true);
        Q_EMIT Opened(address);
        return;
    }
    QApplication::beep();
    ShowOpenError(result);
}

int HyperLink::OpenLink(const QString& address) {
    // Default openers: the desktop service, the default opener program, then BROWSER from the
    // environment.
    return OpenLink(address, LinkOpeners{});
}

int HyperLink::OpenLink(const QString& address, const LinkOpeners& openers) {
    // fromUserInput turns a bare host or a local path into a full URL before the desktop service
    // sees it.
    const QUrl url = QUrl::fromUserInput(address);
    if (openers.desktop ? openers.desktop(url) : QDesktopServices::openUrl(url))
        return kOpenLinkSucceeded;
    // If no later step runs, the result stays no-association. Otherwise each failed attempt
    // overwrites it, so the last failure's code is returned.
    int result = kOpenErrorNoAssociation;
    if (!openers.opener.isEmpty()) {
        const QString opener = QStandardPaths::findExecutable(openers.opener);
        if (!opener.isEmpty()) {
            result = StartProgram({opener, address});
            if (result == kOpenLinkSucceeded)
                return result;
        }
    }
    // A given browserVariable replaces the environment, even when it is empty.
    const QString browsers =
        openers.browserVariable ? *openers.browserVariable : qEnvironmentVariable("BROWSER");
    // Entries are tried in order until one starts. For example, "a::b" tries "a" and then "b", and
    // the empty entry is skipped.
    for (const QString& entry : browsers.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QStringList command = BrowserCommand(entry, address);
        if (command.isEmpty())
            continue;
        result = StartProgram(command);
        if (result == kOpenLinkSucceeded)
            return result;
    }
    return result;
}

QStringList HyperLink::BrowserCommand(const QString& entry, const QString& address) {
    // splitCommand honours quotes, so "'/opt/my browser' %s" keeps the program path as one word.
    const QStringList words = QProcess::splitCommand(entry);
    QStringList command;
    for (const QString& word : words) {
        // "%s" is looked for before "%1" in each word, and only the first word holding a
        // placeholder is used.
        qsizetype placeholder = word.indexOf(QStringLiteral("%s"));
        if (placeholder < 0)
            placeholder = word.indexOf(QStringLiteral("%1"));
        if (placeholder < 0) {
            command.append(word);
            continue;
        }
        // The address takes the placeholder's place; what follows the placeholder is dropped.
        if (command.isEmpty())
            return {};
        // For example, "prog --url=%sX" gives "prog" and "--url=" followed by the address, with
        // the trailing "X" dropped.
        command.append(word.left(placeholder) + address);
        return command;
    }
    // With no placeholder the address becomes the last argument, for example "firefox -new-tab"
    // gives "firefox", "-new-tab", address. A blank entry stays empty.
    if (!command.isEmpty())
        command.append(address);
    return command;
}

QString HyperLink::OpenErrorMessage(int code) {
    QString text;
    switch (code) {
    case 0:
        text = QStringLiteral("The operating system is out\nof memory or resources.");
        break;
    case 2:
        text = QStringLiteral("The specified file was not found.");
        break;
    case 3:
        text = QStringLiteral("The specified path was not found.");
        break;
    case 5:
        text = QStringLiteral("The operating system denied\naccess to the specified file.");
        break;
    case 8:
        text = QStringLiteral("There was not enough memory to complete the operation.");
        break;
    case 11:
        text = QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
        break;
    case 26:
        text = QStringLiteral("A sharing violation occurred. ");
        break;
    case 27:
        text = QStringLiteral("The filename association is\nincomplete or invalid.");
        break;
    case 28:
        text = QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
        break;
    case 29:
        text = QStringLiteral("The DDE transaction failed.");
        break;
    case 30:
        text =
            QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\nwere "
                           "being processed.");
        break;
    case 31:
        text = QStringLiteral("There is no application associated\nwith the given filename extension.");
        break;
    case 32:
        text = QStringLiteral("The specified dynamic-link library was not found.");
        break;
    default:
        // Codes without their own text show the number, for example "Unknown Error (7) occurred."
        text = QStringLiteral("Unknown Error (%1) occurred.").arg(code);
        break;
    }
    return QStringLiteral("Unable to open hyperlink:\n\n") + text;
}

void HyperLink::ShowOpenError(int code) {
    const QString message = OpenErrorMessage(code);
    // With message boxes set, the message goes to them as the main text with an empty detail, and
    // no dialog of the link's own is shown.
    if (messages_) {
        messages_->Show(message.toStdString(), "", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // Otherwise a modal warning titled with the application name, parented to the link's window so
    // it stays on top of it.
    QMessageBox box(QMessageBox::Warning,
                    QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()), message,
                    QMessageBox::Ok, window());
    box.exec();
}

} // namespace tessaly
