// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/quotedates.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datenumber.h"
#include "core/engine/downloader.h"

#include <algorithm>
#include <string>

namespace tessaly {

namespace {

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool NoWeekdayBetween(std::chrono::year_month_day earlier, std::chrono::year_month_day later) {
    if (!earlier.ok())
        return true;
    for (auto day = NextDay(earlier); day < later; day = NextDay(day)) {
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

std::optional<std::chrono::year_month_day> Downloader::MonthDayToDate(std::string_view text) {
    const std::string_view monthName = text.substr(0, 3);
    const auto month = std::find(kMonthNames.begin(), kMonthNames.end(), monthName);
    const auto blank = text.find(' ');
    if (month == kMonthNames.end() || blank == std::string_view::npos)
        return std::nullopt;
    const std::string_view day = text.substr(blank + 1);
    if (day.empty() || day.size() > 2 || !AllDigits(day))
        return std::nullopt;
    const std::chrono::year_month_day date{
        Today().year(), std::chrono::month(static_cast<unsigned>(month - kMonthNames.begin() + 1)),
        std::chrono::day(static_cast<unsigned>(ReadInteger(day)))};
    return date.ok() ? std::optional(date) : std::nullopt;
}

} // namespace tessaly
