// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>
#include <QPixmap>
#include <QTreeView>

class QIcon;

namespace tessaly {

// The side of the picture a drag of securities shows under the pointer.
inline constexpr int kDragPixmapSize = 48;

// The picture of a drag of `count` securities: their icon, with a badge counting them when there is
// more than one; kDragPixmapSize device-independent pixels a side, drawn for the screen's `ratio`.
QPixmap SecurityDragPixmap(const QIcon& icon, int count, qreal ratio);

// Starts the drag of the view's selected rows with that picture, not a picture of the rows, so the
// folder they are dropped on stays in sight.
void StartSecurityDrag(QAbstractItemView& view, Qt::DropActions supported);

// The securities list's report and icon views, which drag that picture.
class SecurityReportView final : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void startDrag(Qt::DropActions supported) override { StartSecurityDrag(*this, supported); }
};

class SecurityIconView final : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    void startDrag(Qt::DropActions supported) override { StartSecurityDrag(*this, supported); }
};

} // namespace tessaly
