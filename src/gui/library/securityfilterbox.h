// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace tessaly {

// The box over the securities list whose text filters the rows by symbol. Escape empties it and
// hands the keyboard back to the list.
class SecurityFilterBox final : public QLineEdit {
    Q_OBJECT
public:
    explicit SecurityFilterBox(QWidget* parent = nullptr);

Q_SIGNALS:
    void Escaped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tessaly
