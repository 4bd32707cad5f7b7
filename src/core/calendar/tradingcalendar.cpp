// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/tradingcalendar.h"

#include "core/calendar/closures.h"
#include "core/calendar/lunar.h"
#include "core/datafile/calendar.h"

#include <array>
#include <memory>
#include <mutex>

namespace tessaly {

using namespace std::chrono;

namespace {

// The first year each market's rules are known to hold for; before it the exchanges kept other
// holidays than those written here. Hong Kong's go back to the years of the lunar calendar's table.
year FirstKnownYear(Market market) {
    // Every enumerator has a case; only a value outside them reaches the end.
    switch (market) {
    case Market::Us:
    case Market::London:
    case Market::Toronto:
    case Market::Tokyo:
    case Market::Currency:
        return 1990y;
    case Market::Paris:
    case Market::Amsterdam:
    case Market::Brussels:
    case Market::Oslo:
    case Market::Helsinki:
    case Market::Stockholm:
    case Market::Australia:
        return 2002y;
    case Market::Swiss:
        return 2000y;
    case Market::Milan:
        return 2006y;
    case Market::Madrid:
        return 2010y;
    case Market::Xetra:
        return 2016y;
    case Market::HongKong:
        return kFirstLunarYear;
    }
    // That is 2041: the constructor's year loop then never runs, the calendar holds no days, and
    // Knows() is false for every day.
    return TradingCalendar::kLastYear + years{1};
}

void AddClosures(Market market, Closures& closures) {
    AddAmericanClosures(market, closures);
    AddEuropeanClosures(market, closures);
    AddAsiaPacificClosures(market, closures);
}

} // namespace

TradingCalendar::TradingCalendar(Market market, year first)
    : market_(market)
    , first_(first)
    , start_(sys_days{first / January / 1}) {
    // One entry per calendar day from 1 January of `first` to 31 December of kLastYear, in order,
    // so a day's index is its distance from start_: from 2000, index 366 is 1 January 2001, as
    // 2000 has 366 days. Each year gets its own Closures.
    for (year y = first; y <= kLastYear; ++y) {
        Closures closures(y);
        AddClosures(market, closures);
        const sys_days end = sys_days{y / December / 31};
        for (sys_days day = sys_days{y / January / 1}; day <= end; day += days{1})
            sessions_.push_back(!IsWeekend(day) && !closures.IsClosed(day));
    }
}

const TradingCalendar& TradingCalendar::Of(Market market) {
    // One calendar and one flag per market, indexed by the enum value; call_once makes concurrent
    // first callers wait for a single build, and the calendar then lives until the program exits.
    static std::array<std::unique_ptr<TradingCalendar>, std::size(kMarkets)> calendars;
    static std::array<std::once_flag, std::size(kMarkets)> built;
    const auto index = static_cast<std::size_t>(market);
    std::call_once(built[index], [&] {
        calendars[index].reset(new TradingCalendar(market, tessaly::FirstKnownYear(market)));
    });
    return *calendars[index];
}

std::optional<std::size_t> TradingCalendar::IndexOf(year_month_day day) const {
    // ok() comes first, since an invalid date such as 30 February has no well-defined sys_days to
    // compare.
    if (!day.ok() || !Knows(sys_days{day}))
        return std::nullopt;
    return static_cast<std::size_t>((sys_days{day} - start_).count());
}

bool TradingCalendar::Knows(year_month_day day) const {
    return IndexOf(day).has_value();
}

bool TradingCalendar::IsSession(year_month_day day) const {
    const auto index = IndexOf(day);
    return index && sessions_[*index];
}

bool TradingCalendar::IsHoliday(year_month_day day) const {
    const auto index = IndexOf(day);
    // A weekend is no session, but it is not a holiday either.
    return index && !sessions_[*index] && !IsWeekend(day);
}

std::optional<year_month_day> TradingCalendar::SessionOnOrBefore(year_month_day day) const {
    // Walks back one day at a time and stops after index 0, so the unsigned index never wraps; the
    // search ends at the first known day.
    for (auto index = IndexOf(day); index; index = *index == 0 ? std::nullopt : std::optional(*index - 1))
        if (sessions_[*index])
            return year_month_day{start_ + days{static_cast<int>(*index)}};
    return std::nullopt;
}

std::optional<year_month_day> TradingCalendar::SessionOnOrAfter(year_month_day day) const {
    const auto index = IndexOf(day);
    // An unknown day starts at the end, so the loop does not run; a day before the first known
    // year gets nothing, not the first session.
    for (std::size_t i = index.value_or(sessions_.size()); i < sessions_.size(); ++i)
        if (sessions_[i])
            return year_month_day{start_ + days{static_cast<int>(i)}};
    return std::nullopt;
}

std::vector<year_month_day> TradingCalendar::Sessions(year_month_day first, year_month_day last) const {
    std::vector<year_month_day> sessions;
    // Each step searches from the day after the last session found; it ends past `last` or at the
    // calendar's end, and gives nothing when `first` is unknown or later than `last`.
    for (auto day = SessionOnOrAfter(first); day && *day <= last;
         day = SessionOnOrAfter(year_month_day{sys_days{*day} + days{1}}))
        sessions.push_back(*day);
    return sessions;
}

} // namespace tessaly
