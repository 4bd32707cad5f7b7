// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/periodicity.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tessaly {

namespace {

// PeriodicityName indexes this array by the enum's numeric value, so each name must sit at its
// enumerator's value.
constexpr std::array<std::string_view, 3> kNames = {"Daily", "Weekly", "Monthly"};

constexpr std::array<Periodicity, 3> kAll = {Periodicity::Daily, Periodicity::Weekly, Periodicity::Monthly};

} // namespace

std::string_view PeriodicityName(Periodicity periodicity) {
    return kNames[static_cast<std::size_t>(periodicity)];
}

// "-" stands for no periodicity.
std::string_view PeriodicityText(std::optional<Periodicity> periodicity) {
    return periodicity ? PeriodicityName(*periodicity) : std::string_view("-");
}

std::optional<Periodicity> ParsePeriodicityName(std::string_view text) {
    for (const Periodicity periodicity : kAll) {
        if (text == PeriodicityName(periodicity))
            return periodicity;
    }
    return std::nullopt;
}

// The name in small letters: "daily", "weekly" or "monthly".
std::string PeriodicityArgument(Periodicity periodicity) {
    std::string word(PeriodicityName(periodicity));
    std::ranges::transform(word, word.begin(),
                           [](char c) { return std::tolower(static_cast<unsigned char>(c)); });
    return word;
}

std::optional<Periodicity> ParsePeriodicityArgument(std::string_view text) {
    for (const Periodicity periodicity : kAll) {
        if (text == PeriodicityArgument(periodicity))
            return periodicity;
    }
    return std::nullopt;
}

// The first letter of the name: D, W or M.
char PeriodicityLetter(Periodicity periodicity) {
    return PeriodicityName(periodicity).front();
}

std::chrono::year_month_day PeriodStart(std::chrono::year_month_day date, Periodicity periodicity) {
    using namespace std::chrono;
    // A date that is not ok() comes back unchanged for every periodicity.
    if (!date.ok())
        return date;
    switch (periodicity) {
    case Periodicity::Daily:
        break;
    case Periodicity::Weekly: {
        const sys_days day(date);
        // Subtracting weekdays wraps to 0 through 6 days, so a Sunday steps back six days to its
        // Monday and a Monday stays where it is.
        return year_month_day(day - (weekday(day) - Monday));
    }
    case Periodicity::Monthly:
        // The first of the month: 2024-06-28 gives 2024-06-01.
        return date.year() / date.month() / 1;
    }
    return date;
}

} // namespace tessaly
