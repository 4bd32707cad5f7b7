// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/exchangecalendar.h"

#include <date/tz.h>

#include <stdexcept>
#include <utility>

namespace tessaly {

ExchangeCalendar::ExchangeCalendar(Log log)
    : log_(std::move(log)) {}

// An empty name skips the lookup; locate_zone throws std::runtime_error for a name the database
// lacks, and that also lands on the fixed offset.
ExchangeZone ExchangeCalendar::Zone(std::string_view name, std::int64_t fixedOffset) {
    if (!name.empty()) {
        try {
            return ExchangeZone{date::locate_zone(name), fixedOffset};
        } catch (const std::runtime_error&) {
            // Not in the system's database: the fixed offset below.
        }
    }
    // Each distinct name, the empty one included, is logged only the first time; the std::less<>
    // set finds a string_view without building a string.
    if (reported_.find(name) == reported_.end()) {
        reported_.emplace(name);
        if (log_) {
            const std::string what = name.empty() ? "an answer names no time zone"
                                                  : "the time zone \"" + std::string(name) + "\" is unknown";
            log_(what + "; its dates use the answer's fixed offset of " + std::to_string(fixedOffset) +
                 " seconds from UTC");
        }
    }
    return ExchangeZone{nullptr, fixedOffset};
}

std::chrono::year_month_day ExchangeCalendar::DayOf(const ExchangeZone& zone, std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds moment{std::chrono::seconds(seconds)};
    if (zone.zone == nullptr)
        return year_month_day(floor<days>(moment + std::chrono::seconds(zone.fixedOffset)));
    // The zone applies whichever offset is in force at that moment, daylight saving time included.
    const auto local = date::make_zoned(zone.zone, moment).get_local_time();
    return year_month_day(sys_days(floor<days>(local).time_since_epoch()));
}

} // namespace tessaly
