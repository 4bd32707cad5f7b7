// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/symbolfilterbox.h"

#include <QKeyEvent>

namespace tessaly {

SymbolFilterBox::SymbolFilterBox(QWidget* parent)
    : QLineEdit(parent) {
    setPlaceholderText(tr("Filter by symbol"));
    setAccessibleName(tr("Filter by symbol"));
    setClearButtonEnabled(true);
}

void SymbolFilterBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (text().isEmpty())
        event->ignore();
    else
        clear();
    Q_EMIT Escaped();
}

} // namespace tessaly
