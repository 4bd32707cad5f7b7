// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/securitydrag.h"

#include <QApplication>
#include <QDrag>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <set>

namespace tessaly {

namespace {

// The badge in the picture's top right corner: the count, white on the highlight colour.
void PaintBadge(QPainter& painter, int count) {
    // With kDragPixmapSize at 48, the font is 12 pixels and the badge 18 high. Its width is the
    // text's advance plus 9, at least 18 so one digit makes a circle, and at most the picture's
    // 48.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(kDragPixmapSize / 4);
    painter.setFont(font);
    const QString text = QString::number(count);
    const int height = kDragPixmapSize * 3 / 8;
    const int width = std::min(kDragPixmapSize,
                               std::max(height, painter.fontMetrics().horizontalAdvance(text) + height / 2));
    const QRectF badge(kDragPixmapSize - width, 0, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QApplication::palette().color(QPalette::Highlight));
    // A corner radius of half the height makes both ends round.
    painter.drawRoundedRect(badge, height / 2.0, height / 2.0);
    painter.setPen(QApplication::palette().color(QPalette::HighlightedText));
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace

QPixmap SecurityDragPixmap(const QIcon& icon, int count, qreal ratio) {
    // The pixmap holds `ratio` times as many device pixels (96 a side at ratio 2) while painting
    // uses 48 logical units, so the picture stays sharp on dense screens.
    QPixmap pixmap(QSize(kDragPixmapSize, kDragPixmapSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // The transparent fill leaves only the icon and badge visible under the pointer.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon leaves room for the badge above it and to its right.
    const int side = kDragPixmapSize * 3 / 4;
    // The icon is 36 a side at the bottom left, leaving a 12-pixel strip above it and to its
    // right.
    icon.paint(&painter, QRect(0, kDragPixmapSize - side, side, side));
    if (count > 1)
        PaintBadge(painter, count);
    return pixmap;
}

void StartSecurityDrag(QAbstractItemView& view, Qt::DropActions supported) {
    // selectedIndexes has one index per selected cell. The set keeps one per row, and the
    // first-column sibling gives mimeData one index per row; the set's size is the badge's count.
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    std::set<int> rows;
    QModelIndexList firstColumn;
    for (const QModelIndex& index : selected) {
        if (index.isValid() && rows.insert(index.row()).second)
            firstColumn.push_back(index.siblingAtColumn(0));
    }
    if (firstColumn.isEmpty())
        return;
    // With no selection, or no data from the model, no drag starts.
    QMimeData* mime = view.model()->mimeData(firstColumn);
    if (mime == nullptr)
        return;
    // The first row's decoration is the icon shown for the whole drag.
    const QIcon icon = firstColumn.front().data(Qt::DecorationRole).value<QIcon>();
    // The drag is parented to the view, and exec runs it until the drop or cancel.
    auto* drag = new QDrag(&view);
    drag->setMimeData(mime);
    drag->setPixmap(SecurityDragPixmap(icon, static_cast<int>(rows.size()), view.devicePixelRatioF()));
    // The hot spot (24, 24) is the picture's centre in logical pixels.
    drag->setHotSpot(QPoint(kDragPixmapSize / 2, kDragPixmapSize / 2));
    drag->exec(supported, view.defaultDropAction());
}

} // namespace tessaly
