// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/datenumber.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Dates inside the program are std::chrono::year_month_day; these are the calendar steps the
// program takes on them and the text forms the data files and answers carry.

std::chrono::year_month_day Today();
std::chrono::year_month_day AddDays(std::chrono::year_month_day date, int days);
std::chrono::year_month_day PreviousDay(std::chrono::year_month_day date);
std::chrono::year_month_day NextDay(std::chrono::year_month_day date);
// Days from `from` to `to` (negative when `to` is earlier).
int DaysBetween(std::chrono::year_month_day from, std::chrono::year_month_day to);
bool IsWeekend(std::chrono::year_month_day date);
// The same for a day as a count of days, for loops over many days.
inline bool IsWeekend(std::chrono::sys_days day) {
    const std::chrono::weekday weekday{day};
    return weekday == std::chrono::Saturday || weekday == std::chrono::Sunday;
}
// The same day `years` years earlier; 29 February rolls to 1 March in a year without it.
std::chrono::year_month_day YearsEarlier(std::chrono::year_month_day date, int years);

// The month names of the stored form and of the quote services' dates, January first.
inline constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The name of a month 1 to 12 ("Jan" for 1).
constexpr std::string_view MonthName(unsigned month) {
    return kMonthNames[month - 1];
}

namespace calendar_detail {

// Three letters as one number, so a month's name is compared at once.
constexpr std::uint32_t ThreeLetters(const char* text) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16;
}

// A slot of 16 for each month's letters, no two alike: a multiplication instead of twelve compares.
constexpr std::size_t MonthSlot(std::uint32_t letters) {
    constexpr std::uint32_t kSpread = 0x67e4;
    return (letters * kSpread) >> 28;
}

// The month (1 to 12) whose name falls in each slot, and that name's letters; 0 in a free slot.
struct MonthSlotEntry {
    std::uint32_t letters = 0;
    int month = 0;
};

inline constexpr std::array<MonthSlotEntry, 16> kMonthSlots = [] {
    std::array<MonthSlotEntry, 16> slots{};
    for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
        const std::uint32_t letters = ThreeLetters(kMonthNames[i].data());
        if (slots[MonthSlot(letters)].month != 0)
            throw "two months share a slot";
        slots[MonthSlot(letters)] = {letters, static_cast<int>(i) + 1};
    }
    return slots;
}();

} // namespace calendar_detail

// The month (1 for Jan) named by the three characters at `name`, written as kMonthNames writes it;
// 0 for any other three characters. Stored dates are read by the million: this is one lookup.
inline int MonthOfLetters(const char* name) {
    const std::uint32_t letters = calendar_detail::ThreeLetters(name);
    const calendar_detail::MonthSlotEntry& entry =
        calendar_detail::kMonthSlots[calendar_detail::MonthSlot(letters)];
    return entry.letters == letters ? entry.month : 0;
}

// The same for a whole text: 0 unless it is one of kMonthNames.
inline int MonthOfName(std::string_view name) {
    return name.size() == 3 ? MonthOfLetters(name.data()) : 0;
}

// The year of a two-digit year (0 to 99) of a stored date, the sliding century: one not above the
// current year's last two digits is in this century, any other in the last one.
constexpr int YearOfTwoDigits(int twoDigits, std::chrono::year currentYear) {
    return (twoDigits <= static_cast<int>(currentYear) % 100 ? 2000 : 1900) + twoDigits;
}

// The stored form: 5-Jan-05. Empty for a date that is not a calendar date.
std::string StoredText(std::chrono::year_month_day date);
// The ISO form: 2005-01-05. Empty for a date that is not a calendar date.
std::string IsoText(std::chrono::year_month_day date);

// The calendar date of a stored date, D-Mon-YY or DD-Mon-YY with a month name as kMonthNames writes
// it (5-Jan-05), its year by YearOfTwoDigits; nullopt for any other text and for a day the
// calendar does not have (30-Feb-05). The one reading of a date a data file holds.
std::optional<std::chrono::year_month_day> StoredDate(std::string_view text);
std::optional<std::chrono::year_month_day> StoredDate(std::string_view text, std::chrono::year currentYear);

namespace calendar_detail {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct MonthAndDay {
    int month = 0;
    int day = 0;
};

// The month and day of a text in the form StoredDate reads, the day within the month's longest
// (29 February passes); month 0 for any other text.
inline MonthAndDay StoredMonthAndDay(std::string_view text) {
    // D-Mon-YY or DD-Mon-YY: the hyphens sit 7 and 3 places from the end.
    if (text.size() != 8 && text.size() != 9)
        return {};
    const char* const p = text.data();
    const std::size_t hyphen = text.size() - 7;
    if (p[hyphen] != '-' || p[hyphen + 4] != '-' || !IsDigit(p[0]) || !IsDigit(p[hyphen - 1]) ||
        !IsDigit(p[hyphen + 5]) || !IsDigit(p[hyphen + 6]))
        return {};
    const int month = MonthOfLetters(p + hyphen + 1);
    if (month == 0)
        return {};
    const int day = hyphen == 1 ? p[0] - '0' : (p[0] - '0') * 10 + (p[1] - '0');
    static constexpr std::array<int, 13> kLongest = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day < 1 || day > kLongest[static_cast<std::size_t>(month)])
        return {};
    return {month, day};
}

// The two-digit year of a text StoredMonthAndDay accepts.
inline int StoredTwoDigitYear(std::string_view text) {
    return (text[text.size() - 2] - '0') * 10 + (text[text.size() - 1] - '0');
}

} // namespace calendar_detail

// Reads a stored date (5-Jan-05) and the comma after it, moving `p` past both; false for any other
// text, and for 29 February, whose century the general reading decides. The one-pass readers of
// records call it for every line, the current year asked of the clock once for all of them.
inline bool ReadPlainStoredDate(const char*& p, const char* end, std::chrono::year currentYear,
                                DateNumber& date) {
    using calendar_detail::IsDigit;
    static constexpr std::array<int, 12> kLongest = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (end - p < 9 || !IsDigit(p[0]))
        return false;
    int day = p[0] - '0';
    const char* q = p + 1;
    if (IsDigit(*q))
        day = day * 10 + (*q++ - '0');
    if (end - q < 8 || q[0] != '-' || q[4] != '-' || !IsDigit(q[5]) || !IsDigit(q[6]) || q[7] != ',')
        return false;
    const int month = MonthOfLetters(q + 1);
    if (month == 0 || day < 1 || day > kLongest[static_cast<std::size_t>(month - 1)])
        return false;
    const int year = (q[5] - '0') * 10 + (q[6] - '0');
    date = DateNumber{YearOfTwoDigits(year, currentYear) * 10000 + month * 100 + day};
    p = q + 8;
    return true;
}

// Whether StoredDate gives a date for `text`; quick, for readers of records by the million.
inline bool IsStoredDate(std::string_view text) {
    const calendar_detail::MonthAndDay date = calendar_detail::StoredMonthAndDay(text);
    if (date.month == 0)
        return false;
    // Only 29 February needs the century, which the clock decides.
    return date.month != 2 || date.day != 29 || StoredDate(text).has_value();
}

// The date number of a date IsStoredDate accepts, the current year given by the caller, who asks the
// clock once for many records.
DateNumber StoredDateNumber(std::string_view storedDate, std::chrono::year currentYear);
// The eight digits (YYYYMMDD) of the number StoredDateNumber gives, taken from the date's own
// characters, for writers of dates by the million.
std::array<char, 8> StoredDateDigits(std::string_view storedDate, std::chrono::year currentYear);

// The date of any text in a stored date's place, read field by field and checked for nothing more,
// so that damaged records keep their place in the order of dates: the day is the text before the
// first hyphen, the month the text up to the second (any name not of kMonthNames is December), the
// year the last two characters. 32-Jan-05 is year 2005, month 1, day 32, which is not ok().
// nullopt for "0" and for text without a hyphen.
std::optional<std::chrono::year_month_day> ReadStoredDate(std::string_view text);
std::optional<std::chrono::year_month_day> ReadStoredDate(std::string_view text,
                                                          std::chrono::year currentYear);
// The date number of ReadStoredDate's date (5-Jan-05 gives 20050105); 0 for "0" and for text
// without a hyphen.
DateNumber StoredDateToNumber(std::string_view text);
DateNumber StoredDateToNumber(std::string_view text, std::chrono::year currentYear);

// The calendar date of an ISO date (2005-01-05, four-digit year); nullopt for any other text.
std::optional<std::chrono::year_month_day> IsoDate(std::string_view text);
// True exactly when the first hyphen of text is at position 4, as in 2005-01-05.
bool IsIsoDate(std::string_view text);
// 2005-01-05 gives 5-Jan-05.
std::string IsoDateToStored(std::string_view text);
// An ISO date as it reads once written in the stored form, ReadStoredDate(IsoDateToStored(text)), so
// its year folds into the century as a stored year does; for readers of many dates, without the
// stored text in between.
std::optional<std::chrono::year_month_day> ReadIsoDateAsStored(std::string_view text,
                                                               std::chrono::year currentYear);

} // namespace tessaly
