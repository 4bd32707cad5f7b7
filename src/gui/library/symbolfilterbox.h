// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace tessaly {

// A box whose text filters a list of securities by symbol. Escape empties it; when it is empty
// already, Escape goes on to the window (a dialog closes).
class SymbolFilterBox final : public QLineEdit {
    Q_OBJECT
public:
    explicit SymbolFilterBox(QWidget* parent = nullptr);

Q_SIGNALS:
    void Escaped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tessaly
