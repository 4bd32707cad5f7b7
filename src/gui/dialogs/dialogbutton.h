// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>
#include <QString>

namespace tessaly {

// A button of a dialog's own row that Enter does not press: its object and accessible names given.
inline QPushButton* MakeButton(const QString& text, const QString& name, const QString& accessibleName) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    return button;
}

} // namespace tessaly
