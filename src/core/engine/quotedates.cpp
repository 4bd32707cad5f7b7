// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/quotedates.h"

#include "core/base/clock.h"
#include "core/datafile/numbers.h"
#include "core/engine/downloader.h"

#include <algorithm>
#include <string>

namespace tessaly {

namespace {

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool IsMonthName(std::string_view text) {
    return std::find(kMonthNames.begin(), kMonthNames.end(), text) != kMonthNames.end();
}

DateNumber DateOfQuery(int query) {
    return static_cast<DateNumber>(query + 100);
}

int QueryOfDate(DateNumber date) {
    return static_cast<int>(date) - 100;
}

DateNumber FromDateOf(int start) {
    const DateNumber previous = PreviousDay(DateOfQuery(start));
    return previous != 0 ? previous : 19000101;
}

DateNumber DateOfDigits(std::string_view digits) {
    if (digits.size() != 8 || !AllDigits(digits))
        return 0;
    const auto date = static_cast<DateNumber>(ReadInteger(digits));
    return ToCalendarDate(date) ? date : 0;
}

bool NoWeekdayBetween(DateNumber earlier, DateNumber later) {
    for (DateNumber day = NextDay(earlier); day != 0 && day < later; day = NextDay(day)) {
        if (!IsWeekend(day))
            return false;
    }
    return true;
}

std::string Downloader::SlashDateToStored(std::string_view text) {
    const auto firstSlash = text.find('/');
    const std::string_view monthText = text.substr(0, firstSlash);
    std::string_view day;
    if (firstSlash != std::string_view::npos) {
        const std::string_view rest = text.substr(firstSlash + 1);
        day = rest.substr(0, rest.find('/'));
    }
    const std::string_view year = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    std::string month(monthText);
    for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
        if (monthText == std::to_string(i + 1))
            month = kMonthNames[i];
    }
    return std::string(day) + "-" + month + "-" + std::string(year);
}

DateNumber Downloader::MonthDayToDateNumber(std::string_view text) {
    const std::string_view monthName = text.substr(0, 3);
    const auto month = std::find(kMonthNames.begin(), kMonthNames.end(), monthName);
    const auto blank = text.find(' ');
    if (month == kMonthNames.end() || blank == std::string_view::npos)
        return 0;
    const std::string_view day = text.substr(blank + 1);
    if (day.empty() || day.size() > 2 || !AllDigits(day))
        return 0;
    const int year = static_cast<int>(Clock::Instance().Today().year());
    const auto date =
        static_cast<DateNumber>(year * 10000 + static_cast<int>(month - kMonthNames.begin() + 1) * 100 +
                                static_cast<int>(ReadInteger(day)));
    return ToCalendarDate(date) ? date : 0;
}

} // namespace tessaly
