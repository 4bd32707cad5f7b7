// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace tessaly {

// Dates as the download engine plans its requests.

// True when no Monday to Friday lies strictly between the two dates, and when the earlier one is no
// calendar date (a damaged file's last date).
bool NoWeekdayBetween(std::chrono::year_month_day earlier, std::chrono::year_month_day later);

} // namespace tessaly
