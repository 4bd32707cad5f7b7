// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace tessaly {

// A base URL with this prefix (for example "yahoo-chart+https://query1.finance.yahoo.com/") names a
// service that speaks the chart API ("v8/finance/chart/SYMBOL") instead of the CSV requests.
inline constexpr std::string_view kChartApiPrefix = "yahoo-chart+";
// The service refuses agents it does not know.
inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";

inline bool IsChartApiUrl(std::string_view url) {
    return url.starts_with(kChartApiPrefix);
}

} // namespace tessaly
