// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/securityfilterbox.h"

#include <QKeyEvent>

namespace tessaly {

SecurityFilterBox::SecurityFilterBox(QWidget* parent)
    : QLineEdit(parent) {
    // The placeholder names Ctrl+F, but no shortcut is set up in this class.
    setPlaceholderText(tr("Filter by symbol (Ctrl+F)"));
    setAccessibleName(tr("Filter securities"));
    setClearButtonEnabled(true);
}

// Escape empties the box and emits Escaped instead of reaching QLineEdit; every other key keeps
// the line edit's own handling.
void SecurityFilterBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    clear();
    Q_EMIT Escaped();
}

} // namespace tessaly
