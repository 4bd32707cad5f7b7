// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

namespace tessaly {

// Dates as the download engine plans its requests. The other date readers of the engine are the
// Downloader's SlashDateToStored and MonthDayToDate.

inline constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// True when no Monday to Friday lies strictly between the two dates, and when the earlier one is no
// calendar date (a damaged file's last date).
bool NoWeekdayBetween(std::chrono::year_month_day earlier, std::chrono::year_month_day later);

} // namespace tessaly
