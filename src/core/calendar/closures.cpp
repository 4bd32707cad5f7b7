// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/closures.h"

#include "core/calendar/easter.h"
#include "core/datafile/calendar.h"

#include <algorithm>

namespace tessaly {

using namespace std::chrono;

// A linear search, since one year holds only a few closures.
bool Closures::IsClosed(sys_days day) const {
    return std::find(days_.begin(), days_.end(), day) != days_.end();
}

// Every adding method ends here, so days_ never holds a day IsWeekend reports or a duplicate. A
// later rule landing on an already closed day changes nothing.
void Closures::Add(sys_days day) {
    if (!IsWeekend(day) && !IsClosed(day))
        days_.push_back(day);
}

void Closures::AddNearestWeekday(unsigned month, unsigned day) {
    const sys_days date = Date(month, day);
    const weekday w{date};
    // For example, 4 July 2026 is a Saturday, so Friday 3 July is closed instead.
    Add(w == Saturday ? date - days{1} : w == Sunday ? date + days{1} : date);
}

void Closures::AddOrNextOpenWeekday(unsigned month, unsigned day) {
    sys_days date = Date(month, day);
    // Because closed days are skipped as well as weekends, the order of calls matters: a rule
    // called after another can be pushed past the day the earlier one took.
    while (IsWeekend(date) || IsClosed(date))
        date += days{1};
    Add(date);
}

void Closures::AddEaster(int offset) {
    // For example, Easter 2024 is 31 March, so offset -2 closes Friday 29 March.
    Add(sys_days{EasterSunday(year_)} + days{offset});
}

void Closures::AddNth(unsigned month, weekday weekday, int nth) {
    Add(Nth(month, weekday, nth));
}

void Closures::Remove(sys_days day) {
    days_.erase(std::remove(days_.begin(), days_.end(), day), days_.end());
}

sys_days Closures::Date(unsigned month, unsigned day) const {
    return sys_days{year_ / std::chrono::month{month} / std::chrono::day{day}};
}

sys_days Closures::Nth(unsigned month, weekday weekday, int nth) const {
    // Any negative nth means the last such weekday of the month; there is no counting back from
    // the end beyond that.
    if (nth < 0)
        return sys_days{year_ / std::chrono::month{month} / weekday[last]};
    return sys_days{year_ / std::chrono::month{month} / weekday[static_cast<unsigned>(nth)]};
}

} // namespace tessaly
