// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The lines of a history answer (from the quote service or the currency server) as records of a
// data file.

// A price that can be stored: a finite number above zero.
bool IsPositive(double value);

// A currency server line (pair, period, YYYYMMDD, time, open, high, low, close, volume) in the form of
// a historical line: ISO date, open, high, low, close, "0", close. Nothing for a Saturday or a
// line whose date is not a day.
std::optional<std::string> ReshapeCurrencyLine(std::string_view line);

// Rescales a record to adjusted prices when its close and adjusted close are both prices and differ.
// The stored close is then the adjusted close, with as many decimals as that carries (at least two).
bool Rescale(std::string& record);

struct HistoryRecords {
    // The answer says the service does not know the symbol.
    bool notFound = false;
    // At least one record was rescaled to adjusted prices.
    bool rescaled = false;
    // Oldest first.
    std::vector<std::string> records;
};

// The records of an answer's lines in stored form, leaving out the record of skipDate (the day
// before the range asked for). The quote service writes its lines newest first, the currency server
// oldest first.
HistoryRecords ReadHistoryRecords(const std::vector<std::string>& lines, bool currency,
                                  std::chrono::year_month_day skipDate);

} // namespace tessaly
