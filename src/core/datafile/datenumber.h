// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace tessaly {

// A date as the decimal number YYYYMMDD (20050105 for 5-Jan-05); 0 means no date. The program's
// dates are std::chrono::year_month_day (see calendar.h); this is the form of the file edges that
// write dates as such numbers: MetaStock's dates, the ASCII layouts, the currency server's lines.
class DateNumber {
public:
    constexpr DateNumber() = default;
    constexpr explicit DateNumber(std::int32_t value)
        : value_(value) {}

    constexpr std::int32_t Value() const { return value_; }
    constexpr auto operator<=>(const DateNumber&) const = default;

private:
    std::int32_t value_ = 0;
};

// The calendar date of a date number; nullopt for one that is not a real calendar date (and 0).
std::optional<std::chrono::year_month_day> ToCalendarDate(DateNumber date);
// The date number of a calendar date; 0 for a date that is not ok().
DateNumber ToDateNumber(std::chrono::year_month_day date);

} // namespace tessaly
