// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/quotedates.h"

#include "core/calendar/tradingcalendar.h"
#include "core/datafile/calendar.h"

#include <algorithm>

namespace tessaly {

bool NoWeekdayBetween(std::chrono::year_month_day earlier, std::chrono::year_month_day later) {
    if (!earlier.ok())
        return true;
    // Checks each day from the one after `earlier` up to the day before `later`; when `later` is
    // at most a day after `earlier`, nothing is checked and the result is true. From a Friday to
    // the next Monday, only Saturday and Sunday are looked at.
    for (auto day = NextDay(earlier); day < later; day = NextDay(day)) {
        if (!IsWeekend(day))
            return false;
    }
    return true;
}

bool NoSessionSince(std::optional<Market> market, std::chrono::year_month_day last,
                    std::chrono::year_month_day end) {
    // When `end` is not after `last`, there is no day to check, and the result is false.
    if (!market || !last.ok() || !end.ok() || end <= last)
        return false;
    const TradingCalendar& calendar = TradingCalendar::Of(*market);
    const std::chrono::sys_days next = std::chrono::sys_days{last} + std::chrono::days{1};
    if (!calendar.Knows(next) || !calendar.Knows(end))
        return false;
    const auto session = calendar.SessionOnOrAfter(next);
    // With no session at all from `next` on, or with the first session after `end`, no day from
    // `next` to `end` is a session.
    return !session || *session > end;
}

std::optional<std::chrono::year_month_day>
MissedSession(std::optional<Market> market, std::chrono::year_month_day last,
              const std::vector<std::chrono::year_month_day>& dates) {
    constexpr std::size_t kSessions = 10;
    if (!market || dates.empty() || !last.ok())
        return std::nullopt;
    const TradingCalendar& calendar = TradingCalendar::Of(*market);
    std::optional<std::chrono::year_month_day> missed;
    auto day = calendar.SessionOnOrBefore(last);
    // Walks back from `last` one session at a time, at most ten, and stops before the first of
    // `dates`; binary_search needs `dates` in order.
    for (std::size_t count = 0; day && count < kSessions && *day >= dates.front(); ++count) {
        // Each later pass reaches an older session, so the last one kept is the earliest one
        // missing.
        if (!std::binary_search(dates.begin(), dates.end(), *day))
            missed = day;
        day = calendar.SessionOnOrBefore(std::chrono::sys_days{*day} - std::chrono::days{1});
    }
    return missed;
}

} // namespace tessaly
