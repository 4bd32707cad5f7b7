// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/pickerdate.h"

namespace tessaly {

std::chrono::year_month_day CalendarDateOf(const QDate& date) {
    // The three fields are used as they are; the result's ok() is not checked here.
    return std::chrono::year(date.year()) / date.month() / date.day();
}

QDate PickerDateOf(std::optional<std::chrono::year_month_day> date) {
    // An absent date, or one like February 30 that fails ok(), gives a null QDate.
    if (!date || !date->ok())
        return {};
    return QDate(static_cast<int>(date->year()), static_cast<int>(static_cast<unsigned>(date->month())),
                 static_cast<int>(static_cast<unsigned>(date->day())));
}

} // namespace tessaly
