// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/contextmenukey.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace tessaly {

namespace {

bool IsMenuKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// Asks `widget` for its context menu as the keyboard does: at the current item of a list or tree
// (in its viewport, where a click would be), else in the middle.
void RequestContextMenu(QWidget& widget) {
    QWidget* target = &widget;
    QPoint position = widget.rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
        target = view->viewport();
        const QRect item = view->visualRect(view->currentIndex());
        position = item.intersects(target->rect()) ? item.intersected(target->rect()).center()
                                                   : target->rect().center();
    }
    QContextMenuEvent request(QContextMenuEvent::Keyboard, position, target->mapToGlobal(position),
                              Qt::NoModifier);
    QApplication::sendEvent(target, &request);
}

} // namespace

bool ContextMenuKey::eventFilter(QObject* watched, QEvent* event) {
    // The window system's request arrives at a top-level window, never at a widget.
    if (event->type() == QEvent::ContextMenu && watched->isWindowType() &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
        return true;
    // The press reaches the focus widget first; an open menu keeps its keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !QApplication::activePopupWidget() &&
        IsMenuKey(*static_cast<QKeyEvent*>(event))) {
        RequestContextMenu(*static_cast<QWidget*>(watched));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessaly
