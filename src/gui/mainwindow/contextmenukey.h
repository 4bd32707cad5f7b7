// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace tessaly {

// Opens the context menu of the widget that has the keyboard focus on Shift+F10 or the Menu key, in
// any window of the program: a list or tree opens it at its current item, another widget at its
// middle. The main window installs one for the whole application. The window system's own menu
// request from the Menu key is dropped, so the menu opens once, at the same place on every desktop.
class ContextMenuKey final : public QObject {
    Q_OBJECT
public:
    explicit ContextMenuKey(QObject* parent = nullptr)
        : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tessaly
