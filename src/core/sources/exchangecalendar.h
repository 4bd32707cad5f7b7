// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace tessaly {

// An exchange's time zone as an answer names it, with the fixed offset it also gives for the zone
// names the system's time zone database does not know.
struct ExchangeZone {
    const date::time_zone* zone = nullptr;
    std::int64_t fixedOffset = 0; // seconds east of UTC; used when zone is null
};

// Turns the moments of an answer into the trading days of the exchange: each moment's local date in
// the exchange's own zone, so that daylight saving time moves no bar to another day.
class ExchangeCalendar {
public:
    using Log = std::function<void(std::string_view)>;
    explicit ExchangeCalendar(Log log = {});

    // The zone of `name`; an empty or unknown name falls back to `fixedOffset` and says so once per
    // name in the log.
    ExchangeZone Zone(std::string_view name, std::int64_t fixedOffset);
    // The local date of a moment in Unix seconds.
    static std::chrono::year_month_day DayOf(const ExchangeZone& zone, std::int64_t seconds);

private:
    Log log_;
    std::set<std::string, std::less<>> reported_;
};

} // namespace tessaly
