// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/commandlinefolder.h"

#include <QDir>
#include <QFileInfo>

namespace tessaly {

QString CommandLineFolder(const QStringList& arguments) {
    // The first argument that is no option names the folder; the toolkit has taken its own options.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-')))
            continue;
        const QFileInfo named(arguments[i]);
        return named.isFile() ? named.absolutePath() : QDir::cleanPath(named.absoluteFilePath());
    }
    return {};
}

} // namespace tessaly
