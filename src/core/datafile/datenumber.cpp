// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/datenumber.h"

#include "core/datafile/calendar.h"

namespace tessaly {

using namespace std::chrono;

std::optional<year_month_day> ToCalendarDate(DateNumber date) {
    if (date <= 0)
        return std::nullopt;
    const year_month_day ymd{year{date / 10000}, month{static_cast<unsigned>(date / 100 % 100)},
                             day{static_cast<unsigned>(date % 100)}};
    if (!ymd.ok())
        return std::nullopt;
    return ymd;
}

DateNumber ToDateNumber(year_month_day date) {
    if (!date.ok())
        return 0;
    return static_cast<int>(date.year()) * 10000 +
           static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(date.day()));
}

DateNumber TodayDateNumber() {
    return ToDateNumber(Today());
}

DateNumber AddDays(DateNumber date, int count) {
    const auto ymd = ToCalendarDate(date);
    return ymd ? ToDateNumber(AddDays(*ymd, count)) : 0;
}

DateNumber PreviousDay(DateNumber date) {
    return AddDays(date, -1);
}

DateNumber NextDay(DateNumber date) {
    return AddDays(date, 1);
}

int DaysBetween(DateNumber from, DateNumber to) {
    const auto a = ToCalendarDate(from);
    const auto b = ToCalendarDate(to);
    return a && b ? DaysBetween(*a, *b) : 0;
}

std::optional<weekday> WeekdayOf(DateNumber date) {
    const auto ymd = ToCalendarDate(date);
    if (!ymd)
        return std::nullopt;
    return weekday{sys_days{*ymd}};
}

bool IsWeekend(DateNumber date) {
    const auto ymd = ToCalendarDate(date);
    return ymd && IsWeekend(*ymd);
}

DateNumber YearsEarlier(DateNumber date, int count) {
    const auto ymd = ToCalendarDate(date);
    return ymd ? ToDateNumber(YearsEarlier(*ymd, count)) : 0;
}

std::string DateNumberToStored(DateNumber date) {
    const auto ymd = ToCalendarDate(date);
    return ymd ? StoredText(*ymd) : std::string();
}

std::string DateNumberToIso(DateNumber date) {
    const auto ymd = ToCalendarDate(date);
    return ymd ? IsoText(*ymd) : std::string();
}

} // namespace tessaly
