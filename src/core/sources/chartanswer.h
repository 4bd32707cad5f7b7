// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/exchangecalendar.h"
#include "core/sources/quotesource.h"

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tessaly {

// The days and moments a history answer's bars must fall in.
struct ChartWindow {
    std::chrono::year_month_day first{};
    std::chrono::year_month_day last{};
    std::int64_t period2 = 0; // Unix seconds: bars stamped at or after it are left out
};

// The chart API's answer ({"chart": {"result": [{"meta", "timestamp", "indicators"}]}}) read as
// bars, oldest first, each dated with its local day at the exchange and priced with the float's
// shortest text. Bars with a null price (halted days) are left out; of two bars of one day the later
// holds the newer prices. `status` is 200 or 400. A body that is not one JSON chart is BadAnswer;
// an error of the service that names no symbol is NotFound.
Fetched<std::vector<Bar>> ReadChartHistory(std::string_view body, int status, const ChartWindow& window,
                                           ExchangeCalendar& calendar);

// The latest quote of a chart answer: its meta's regular market price and time, with the open, high
// and low of that day's bar where the answer has one. BadAnswer when it holds no usable price.
Fetched<Bar> ReadChartRecentQuote(std::string_view body, int status, ExchangeCalendar& calendar);

} // namespace tessaly
