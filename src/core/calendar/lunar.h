// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>

namespace tessaly {

// The years of the Chinese lunar calendar Tessaly knows, each named by the Gregorian year in which
// it begins.
inline constexpr std::chrono::year kFirstLunarYear{2000};
inline constexpr std::chrono::year kLastLunarYear{2041};

// The Gregorian day of day `day` (1 to 30) of month `month` (1 to 12; the month itself, never the
// leap month that may follow it) of the lunar year beginning in `year`: month 1 day 1 is the Lunar
// New Year. Nothing outside the known years or for a day the month does not have.
std::optional<std::chrono::sys_days> LunarDay(std::chrono::year year, unsigned month, unsigned day);

} // namespace tessaly
