// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/emptyfolderhint.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>

namespace tessaly {

namespace {
// The room kept free around the text, so it never touches the viewport's edges.
constexpr int kMargin = 24;
} // namespace

// Lies over the viewport as its child. Mouse events pass through it to the list, and with no focus
// it takes no keys. The viewport's resizes reach it through the event filter. It starts hidden.
EmptyFolderHint::EmptyFolderHint(QAbstractItemView& view)
    : QWidget(view.viewport()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(Text());
    setGeometry(view.viewport()->rect());
    view.viewport()->installEventFilter(this);
    hide();
}

QString EmptyFolderHint::Text() {
    return tr("No securities here. Add one with File > New > Security, or open your library folder with "
              "File > Open Folder\u2026");
}

void EmptyFolderHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The margin keeps the text off the viewport's edges, and word wrap breaks it when the
    // viewport is narrow.
    painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                     Qt::AlignCenter | Qt::TextWordWrap, Text());
}

bool EmptyFolderHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Passes the event on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly
