// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

#include <chrono>
#include <optional>

namespace tessaly {

// A field for a time of day that takes what is typed: "1805", "18:05", "6:05" or "18.05". Once the
// user leaves it, a time it reads is shown as HH:MM; text it cannot read stays, to be corrected.
class TimeField final : public QLineEdit {
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);

    // The time the text reads as; nullopt when it reads as none.
    std::optional<std::chrono::minutes> Time() const;
    void SetTime(std::chrono::minutes time);
};

} // namespace tessaly
