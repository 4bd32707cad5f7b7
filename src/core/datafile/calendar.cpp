// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"

#include "core/base/clock.h"
#include "core/datafile/datafile.h"

#include <array>
#include <cstdio>

namespace tessaly {

using namespace std::chrono;

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

year_month_day Today() {
    return Clock::Instance().Today();
}

year_month_day AddDays(year_month_day date, int count) {
    return year_month_day{sys_days{date} + days{count}};
}

year_month_day PreviousDay(year_month_day date) {
    return AddDays(date, -1);
}

year_month_day NextDay(year_month_day date) {
    return AddDays(date, 1);
}

int DaysBetween(year_month_day from, year_month_day to) {
    return static_cast<int>((sys_days{to} - sys_days{from}).count());
}

bool IsWeekend(year_month_day date) {
    const weekday day{sys_days{date}};
    return day == Saturday || day == Sunday;
}

year_month_day YearsEarlier(year_month_day date, int count) {
    const year_month_day earlier = date - years{count};
    if (earlier.ok())
        return earlier;
    // Only 29 February lands on no day: it becomes 1 March.
    return year_month_day{earlier.year(), March, day{1}};
}

std::string StoredText(year_month_day date) {
    if (!date.ok())
        return {};
    const auto day = static_cast<unsigned>(date.day());
    const int year = static_cast<int>(date.year()) % 100;
    const char* month = kMonthNames[static_cast<unsigned>(date.month()) - 1];
    if (year < 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%u-%s-%02d", day, month, year);
        return text;
    }
    // Written by hand, as "%u-%s-%02d" would, since a download writes one per record.
    char text[] = {static_cast<char>('0' + day / 10),
                   static_cast<char>('0' + day % 10),
                   '-',
                   month[0],
                   month[1],
                   month[2],
                   '-',
                   static_cast<char>('0' + year / 10),
                   static_cast<char>('0' + year % 10)};
    const std::size_t skip = day < 10 ? 1 : 0;
    return std::string(text + skip, sizeof text - skip);
}

std::string IsoText(year_month_day date) {
    if (!date.ok())
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<year_month_day> StoredDate(std::string_view text) {
    const auto date = ReadStoredDate(text);
    return date && date->ok() ? date : std::nullopt;
}

} // namespace tessaly
