// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/tradingcalendar.h"
#include "core/datafile/calendar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace tessaly::test {

using std::chrono::year_month_day;

// One record of a generated history.
struct Row {
    std::chrono::year_month_day date;
    double open, high, low, close;
    long long volume;
};

// A steady random walk (about 1.5 % a day) over the sessions of `market` from `from` to `to`, the
// same for the same seed.
inline std::vector<Row> CleanHistory(Market market, year_month_day from, year_month_day to,
                                     unsigned seed = 7) {
    std::vector<Row> rows;
    // Every history starts its walk at 50.
    double close = 50;
    unsigned state = seed;
    const auto next = [&state] {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence depends only on the seed. Bits 8
        // to 23 are kept rather than the low bits, which repeat with short periods in such a
        // generator.
        state = state * 1103515245u + 12345u;
        // The 16 kept bits divided by 65535 give 0 to 1, so the result runs from -0.5 to 0.5.
        return static_cast<double>((state >> 8) & 0xFFFF) / 65535.0 - 0.5; // -0.5 to 0.5
    };
    // Only sessions of the market get rows, so weekends and holidays of `market` are gaps.
    for (const year_month_day day : TradingCalendar::Of(market).Sessions(from, to)) {
        // Open moves at most 0.5 % from the previous close, and close at most 2 % from open.
        const double open = close * (1 + 0.01 * next());
        close = open * (1 + 0.04 * next());
        // next() + 0.5 lies in 0 to 1, so high is 0 to 1 % above the larger of open and close, and
        // low below the smaller. That keeps low <= open, close <= high.
        const double high = std::max(open, close) * (1 + 0.01 * (next() + 0.5));
        const double low = std::min(open, close) * (1 - 0.01 * (next() + 0.5));
        // Volume lands between 75000 and 125000; the cast truncates toward zero.
        rows.push_back({day, open, high, low, close, 100000 + static_cast<long long>(50000 * next())});
    }
    return rows;
}

inline std::string Text(const std::vector<Row>& rows) {
    // Each row begins with "\r\n", so the text has no line break at its end. The adjusted column
    // repeats close.
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    char line[160];
    for (const Row& r : rows) {
        std::snprintf(line, sizeof line, "\r\n%s,%.4f,%.4f,%.4f,%.4f,%lld,%.4f", StoredText(r.date).c_str(),
                      r.open, r.high, r.low, r.close, r.volume, r.close);
        text += line;
    }
    return text;
}

// Scales the prices of rows [first, end) and leaves volume as it is. `end` must not exceed
// rows.size(), since rows[i] is not checked.
inline void Scale(std::vector<Row>& rows, std::size_t first, std::size_t end, double factor) {
    for (std::size_t i = first; i < end; ++i) {
        Row& r = rows[i];
        r.open *= factor, r.high *= factor, r.low *= factor, r.close *= factor;
    }
}

} // namespace tessaly::test
