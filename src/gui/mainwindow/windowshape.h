// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"

class QHeaderView;
class QMainWindow;
class QSplitter;

namespace tessaly {

// Gives the window the size, position, splitter and list columns it had at the last exit; the first
// window gets about 1100 by 700 pixels, within the screen, and a tree pane wide enough to read.
void RestoreWindowShape(const Profile& profile, QMainWindow& window, QSplitter& splitter,
                        QHeaderView& columns);
// Keeps what RestoreWindowShape gives back.
void SaveWindowShape(Profile& profile, const QMainWindow& window, const QSplitter& splitter,
                     const QHeaderView& columns);

} // namespace tessaly
