// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/quotesource.h"

#include <string_view>
#include <vector>

namespace tessaly {

// Tiingo's daily prices: a JSON array of {"date": "2024-03-08T00:00:00.000Z", "open", "high", "low",
// "close", "volume", "adjClose", ...}, oldest first. The date is already the trading day: its date
// part is taken as it is. Bars with a null price are left out. {"detail": "Error: Ticker 'X' not
// found"} is NotFound; any other body that is not such an array is BadAnswer.
Fetched<std::vector<Bar>> ReadTiingoPrices(std::string_view body);

} // namespace tessaly
