// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/datenumber.h"

#include <array>
#include <string_view>

namespace tessaly {

// Dates as the download engine asks for them and as the quote services write them. The other date
// readers of the engine are the Downloader's SlashDateToStored and MonthDayToDateNumber.

inline constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsMonthName(std::string_view text);

// A query date number as a date number (month 1 to 12) and back.
DateNumber DateOfQuery(int query);
int QueryOfDate(DateNumber date);

// The day before start, where a request begins. A start that is no calendar date asks for all.
DateNumber FromDateOf(int start);

// The date number of YYYYMMDD digits; 0 when they name no day.
DateNumber DateOfDigits(std::string_view digits);

// True when no Monday to Friday lies strictly between the two dates.
bool NoWeekdayBetween(DateNumber earlier, DateNumber later);

} // namespace tessaly
