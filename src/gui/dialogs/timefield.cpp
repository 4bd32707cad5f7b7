// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/timefield.h"

#include "core/schedule/schedule.h"

namespace tessaly {

TimeField::TimeField(QWidget* parent)
    : QLineEdit(parent) {
    setPlaceholderText(tr("HH:MM"));
    setMaxLength(8);
    // Wide enough for "23:59" and a little more typed, no wider.
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 24);
    // On leaving the field, readable text is rewritten in the form SetTime gives it, so "1805"
    // becomes "18:05".
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const auto time = Time())
            SetTime(*time);
    });
}

// The field keeps no time of its own: the text is the only state, read afresh on every call.
std::optional<std::chrono::minutes> TimeField::Time() const {
    return ReadTypedTimeOfDay(text().toStdString());
}

void TimeField::SetTime(std::chrono::minutes time) {
    setText(QString::fromStdString(TimeOfDayText(time)));
}

} // namespace tessaly
