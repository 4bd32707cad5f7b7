// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

namespace tessaly {

// Dates as the download engine asks for them and as the quote services write them. The other date
// readers of the engine are the Downloader's SlashDateToStored and MonthDayToDate.

inline constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsMonthName(std::string_view text);

// The day before start, where a request begins. A start that is no calendar date asks for all.
std::chrono::year_month_day FromDateOf(std::chrono::year_month_day start);

// The date of YYYYMMDD digits; nullopt when they name no day.
std::optional<std::chrono::year_month_day> DateOfDigits(std::string_view digits);

// True when no Monday to Friday lies strictly between the two dates, and when the earlier one is no
// calendar date (a damaged file's last date).
bool NoWeekdayBetween(std::chrono::year_month_day earlier, std::chrono::year_month_day later);

} // namespace tessaly
