// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace tessaly {

// Easter Sunday of the Gregorian calendar (the anonymous Gregorian computus).
std::chrono::year_month_day EasterSunday(std::chrono::year year);

} // namespace tessaly
