// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/symbolfilterbox.h"

#include <QKeyEvent>
#include <QToolButton>

namespace tessaly {

SymbolFilterBox::SymbolFilterBox(QWidget* parent)
    : QLineEdit(parent) {
    setPlaceholderText(tr("Filter by symbol"));
    setAccessibleName(tr("Filter by symbol"));
    setClearButtonEnabled(true);
    // The clear button is a tool button of its own, which a screen reader announces apart.
    for (auto* clear : findChildren<QToolButton*>())
        clear->setAccessibleName(tr("Clear filter"));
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
