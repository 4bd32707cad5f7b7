// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/quotesource.h"

#include <chrono>
#include <string_view>

namespace tessaly {

// The quote page, the service's web page of a security, read for the recent quote of an index when
// the recent-quote answer is unusable: "Index Value:", "Open:", "Day's Range: low - high", "Volume:"
// and the day ("Trade Time: Jan 5" or "U.S. Markets ... Jan 5,"), whose year is `year`. BadAnswer
// unless it gives the last price, open, low, high and day of a usable quote.
Fetched<Bar> ReadIndexQuotePage(std::string_view page, std::chrono::year year);

} // namespace tessaly
