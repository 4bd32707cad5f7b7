// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace tessaly {

// The folder named on the command line (`arguments` as QCoreApplication::arguments() gives them),
// made absolute; a file stands for its folder. Empty when no folder is named.
QString CommandLineFolder(const QStringList& arguments);

} // namespace tessaly
