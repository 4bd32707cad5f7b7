// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/mainwindow/mainwindow.h"

#include <QIcon>
#include <QString>

namespace tessaly {

// The image of a command in the menus (16 by 16) and, for the toolbar's commands, on the toolbar
// (34 by 32); a null icon for a command without an image. The disabled look is derived from it.
QIcon CommandIcon(MainWindow::Command command);

} // namespace tessaly
