// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>

#include <chrono>
#include <optional>

namespace tessaly {

// The calendar date a date picker shows, and back; an invalid QDate for no date, which a picker
// does not take.
std::chrono::year_month_day CalendarDateOf(const QDate& date);
QDate PickerDateOf(std::optional<std::chrono::year_month_day> date);

} // namespace tessaly
