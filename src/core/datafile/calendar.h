// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Dates inside the program are std::chrono::year_month_day; these are the calendar steps the
// program takes on them and the text forms the data files and answers carry.

std::chrono::year_month_day Today();
std::chrono::year_month_day AddDays(std::chrono::year_month_day date, int days);
std::chrono::year_month_day PreviousDay(std::chrono::year_month_day date);
std::chrono::year_month_day NextDay(std::chrono::year_month_day date);
// Days from `from` to `to` (negative when `to` is earlier).
int DaysBetween(std::chrono::year_month_day from, std::chrono::year_month_day to);
bool IsWeekend(std::chrono::year_month_day date);
// The same day `years` years earlier; 29 February rolls to 1 March in a year without it.
std::chrono::year_month_day YearsEarlier(std::chrono::year_month_day date, int years);

// The stored form: 5-Jan-05. Empty for a date that is not a calendar date.
std::string StoredText(std::chrono::year_month_day date);
// The ISO form: 2005-01-05. Empty for a date that is not a calendar date.
std::string IsoText(std::chrono::year_month_day date);
// The calendar date of a stored date (5-Jan-05); nullopt when the text names no calendar day. A
// two-digit year not above the current year's last two digits is in this century, any other in the
// last one.
std::optional<std::chrono::year_month_day> StoredDate(std::string_view text);

} // namespace tessaly
