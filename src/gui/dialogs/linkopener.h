// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QUrl;

namespace tessaly {

// How OpenLink reaches a browser: the desktop's own way of opening addresses, then the desktop's
// opener program, then the commands of the BROWSER variable (separated by ':'; "%s" or "%1" marks
// where the address goes, else it is added at the end).
struct LinkOpeners {
    std::function<bool(const QUrl&)> desktop; // none: QDesktopServices::openUrl
    QString opener = QStringLiteral("xdg-open");
    std::optional<QString> browserVariable; // none: read BROWSER from the environment
};

// Opens the address in the user's browser, every program started with the address as one
// argument and never through a shell; false when none of the openers took it.
bool OpenLink(const QString& address, const LinkOpeners& openers = {});

// The browser command line of one BROWSER entry for the address, program first.
QStringList BrowserCommand(const QString& entry, const QString& address);

} // namespace tessaly
