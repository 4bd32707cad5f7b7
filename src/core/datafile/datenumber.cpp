// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datenumber.h"

namespace tessaly {

using namespace std::chrono;

// Zero is the no-date value and a negative number has no YYYYMMDD form, so both give nullopt
// before any split.
std::optional<year_month_day> ToCalendarDate(DateNumber date) {
    const std::int32_t number = date.Value();
    if (number <= 0)
        return std::nullopt;
    // Splits by division: 20050105 gives year 2005, month 20050105 / 100 % 100 = 1, day 5; ok()
    // then rejects a month of 13 or a 31 February.
    const year_month_day ymd{year{number / 10000}, month{static_cast<unsigned>(number / 100 % 100)},
                             day{static_cast<unsigned>(number % 100)}};
    if (!ymd.ok())
        return std::nullopt;
    return ymd;
}

DateNumber ToDateNumber(year_month_day date) {
    if (!date.ok())
        return DateNumber{};
    // Rebuilds the number the same way: 2005 * 10000 + 1 * 100 + 5 = 20050105.
    return DateNumber{static_cast<int>(date.year()) * 10000 +
                      static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
                      static_cast<int>(static_cast<unsigned>(date.day()))};
}

} // namespace tessaly
