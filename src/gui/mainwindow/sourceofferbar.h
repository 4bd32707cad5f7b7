// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"

#include <QFrame>

class QPushButton;
class QToolButton;

namespace tessaly {

// The bar over the securities list at a first start whose settings choose no quote source: it says
// where downloads come from and offers Settings. It is offered once and never stands in the way:
// the window works beside it, and its close button or Settings takes it away.
class SourceOfferBar final : public QFrame {
    Q_OBJECT
public:
    explicit SourceOfferBar(QWidget* parent = nullptr);

    QPushButton* SettingsButton() const { return settings_; }
    QToolButton* CloseButton() const { return close_; }

    // Whether the settings choose no source and the bar was never offered; marks it offered.
    static bool OfferOnce(Profile& profile);

Q_SIGNALS:
    void SettingsRequested();

private:
    QPushButton* settings_;
    QToolButton* close_;
};

} // namespace tessaly
