// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/market.h"

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaly {

// Dates as the download engine plans its requests.

// True when no Monday to Friday lies strictly between the two dates, and when the earlier one is no
// calendar date (a damaged file's last date).
bool NoWeekdayBetween(std::chrono::year_month_day earlier, std::chrono::year_month_day later);

// True when the trading calendar of `market` knows every day after `last` up to `end` and
// none of them is a session: nothing can have traded since the last record. False when a day is
// not known.
bool NoSessionSince(std::optional<Market> market, std::chrono::year_month_day last,
                    std::chrono::year_month_day end);

// The earliest of `market`'s last ten sessions up to `last` that `dates`, the dates of a daily
// file's last records in order, lacks; a session before the first of them does not count. Nothing
// when the market's calendar does not know those sessions.
std::optional<std::chrono::year_month_day>
MissedSession(std::optional<Market> market, std::chrono::year_month_day last,
              const std::vector<std::chrono::year_month_day>& dates);

} // namespace tessaly
