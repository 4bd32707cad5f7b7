// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/linkopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tessaly {

namespace {

// Starts a program with its arguments, never through a shell.
bool StartProgram(const QStringList& command) {
    // An empty command or empty program name cannot be started.
    if (command.isEmpty() || command.front().isEmpty())
        return false;
    const QString& program = command.front();
    // A name containing '/' is used as a path; a bare name is looked up on the executable search
    // path.
    const QString path =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    // Only an existing, executable regular file is started; folders and missing paths fail here.
    if (path.isEmpty() || !info.isFile() || !info.isExecutable())
        return false;
    // Starts the program detached, so it keeps running independently, with the remaining words as
    // separate arguments.
    return QProcess::startDetached(info.absoluteFilePath(), command.mid(1));
}

} // namespace

bool OpenLink(const QString& address, const LinkOpeners& openers) {
    const QUrl url = QUrl::fromUserInput(address);
    // The desktop service (or the injected replacement) is tried first, and a true return ends the
    // search.
    if (openers.desktop ? openers.desktop(url) : QDesktopServices::openUrl(url))
        return true;
    if (!openers.opener.isEmpty()) {
        // The opener name is looked up on the search path first; if it is not installed, that step
        // is skipped.
        const QString opener = QStandardPaths::findExecutable(openers.opener);
        if (!opener.isEmpty() && StartProgram({opener, address}))
            return true;
    }
    const QString browsers =
        openers.browserVariable ? *openers.browserVariable : qEnvironmentVariable("BROWSER");
    // Entries are tried in order until one starts; empty entries from "a::b" are skipped.
    for (const QString& entry : browsers.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QStringList command = BrowserCommand(entry, address);
        if (!command.isEmpty() && StartProgram(command))
            return true;
    }
    // Reached only after the desktop, the opener and every BROWSER entry have failed.
    return false;
}

QStringList BrowserCommand(const QString& entry, const QString& address) {
    // splitCommand honours quotes, so a quoted program path with spaces stays one word.
    const QStringList words = QProcess::splitCommand(entry);
    QStringList command;
    for (const QString& word : words) {
        // "%s" is looked for before "%1", and only the first word holding a placeholder is used.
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
        // "X" dropped.
        command.append(word.left(placeholder) + address);
        return command;
    }
    // With no placeholder the address is appended as the last argument; a blank entry stays empty.
    if (!command.isEmpty())
        command.append(address);
    return command;
}

} // namespace tessaly
