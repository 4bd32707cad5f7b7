// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/tradingcalendar.h"
#include "core/datafile/calendar.h"
#include "core/health/historychecks.h"

#include <algorithm>
#include <string>

namespace tessaly {

using namespace std::chrono;

namespace {

// A history this many periods behind, or fewer, is not reported; four or more gives a finding.
constexpr int kStaleAfter = 3;

// The sessions after `last` up to and including `until`: the market's, or weekdays without one.
std::vector<year_month_day> SessionsAfter(year_month_day last, year_month_day until,
                                          std::optional<Market> market) {
    // Each day after `last` through `until` is tested on its own. A day the market's calendar
    // knows is kept only when it is a session. A day the calendar does not know, or any day when
    // there is no market, is kept when it is no weekend. Without a market, a Friday `last` and the
    // Wednesday after give Monday, Tuesday and Wednesday: three sessions.
    std::vector<year_month_day> sessions;
    const TradingCalendar* calendar = market ? &TradingCalendar::Of(*market) : nullptr;
    for (sys_days day = sys_days{last} + days{1}; day <= sys_days{until}; day += days{1}) {
        const bool known = calendar && calendar->Knows(day);
        if (known ? calendar->IsSession(day) : !IsWeekend(day))
            sessions.push_back(day);
    }
    return sessions;
}

int PeriodsBetween(year_month_day last, year_month_day until, Periodicity periodicity) {
    // Months are counted by year and month alone, the day being ignored: November then February of
    // the next year gives 12 + 2 − 11 = 3.
    if (periodicity == Periodicity::Monthly)
        return (static_cast<int>(until.year()) - static_cast<int>(last.year())) * 12 +
               static_cast<int>(static_cast<unsigned>(until.month())) -
               static_cast<int>(static_cast<unsigned>(last.month()));
    // Weekday subtraction wraps modulo 7, so each date moves back to the Monday of its week. Whole
    // weeks are then counted: a Friday and the Monday after it are one week apart.
    const auto monday = [](year_month_day date) {
        const sys_days day{date};
        return day - (weekday{day} - Monday);
    };
    return static_cast<int>((monday(until) - monday(last)).count() / 7);
}

} // namespace

void CheckStale(const std::vector<sys_days>& dates, Periodicity periodicity, std::optional<Market> market,
                year_month_day today, std::vector<Finding>& findings) {
    if (dates.empty())
        return;
    // The largest date is taken, so the dates need not be sorted.
    const year_month_day last{*std::max_element(dates.begin(), dates.end())};
    const year_month_day yesterday{sys_days{today} - days{1}};
    // Only sessions up to yesterday are counted, so a history whose last record is of yesterday or
    // later is never stale.
    if (last >= yesterday)
        return;
    const auto sessions = SessionsAfter(last, yesterday, market);
    // When only non-session days follow the last record, such as a weekend or holidays, nothing is
    // missing.
    if (sessions.empty())
        return;
    // Weekly and monthly histories are measured up to the last missing session, not up to
    // yesterday itself.
    const int behind = periodicity == Periodicity::Daily ? static_cast<int>(sessions.size())
                                                         : PeriodsBetween(last, sessions.back(), periodicity);
    if (behind <= kStaleAfter)
        return;
    const std::string unit = periodicity == Periodicity::Daily    ? "sessions"
                             : periodicity == Periodicity::Weekly ? "weeks"
                                                                  : "months";
    // The finding spans the first to the last missing session.
    findings.push_back(
        {FindingKind::Stale, sessions.front(), sessions.back(),
         std::to_string(behind) + " " + unit + " behind: the last record is of " + IsoText(last)});
}

} // namespace tessaly
