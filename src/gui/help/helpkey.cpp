// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/help/helpkey.h"

#include "gui/help/helptopic.h"

#include <QKeyEvent>
#include <QWidget>

namespace tessaly {

HelpKey::HelpKey(const HelpFile& help, QObject* parent)
    : QObject(parent)
    , help_(help) {}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    // A key press goes to the focus widget first, so the first widget seen here is the one the user
    // works in; its parents would see the same press again if it were passed on.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            ShowHelpOf(help_, static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessaly
