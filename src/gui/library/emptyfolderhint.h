// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QAbstractItemView;

namespace tessaly {

// What an empty folder's list says to do, drawn centred over the list's viewport in the
// placeholder colour. It covers the viewport without taking its clicks, drops or keys.
class EmptyFolderHint final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyFolderHint(QAbstractItemView& view);

    static QString Text();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Follows the size of the viewport it lies over.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tessaly
