// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"

#include "core/base/clock.h"
#include "core/base/numbers.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tessaly {

using namespace std::chrono;

namespace {

using calendar_detail::IsDigit;

// The text between the first and the second hyphen (to the end when there is no second one).
std::string_view MonthPart(std::string_view text) {
    // With no hyphen the month is empty; 5-Jan-05 gives Jan, and 5-Jan, with no second hyphen,
    // also gives Jan.
    const auto first = text.find('-');
    if (first == std::string_view::npos)
        return {};
    const auto rest = text.substr(first + 1);
    return rest.substr(0, rest.find('-'));
}

// The month ReadStoredDate reads from a name: December for any name not of kMonthNames.
int MonthOrDecember(std::string_view name) {
    // MonthOfName gives 0 for any text not spelled exactly as in kMonthNames, so jan, January and
    // an empty text all become 12.
    const int month = MonthOfName(name);
    return month == 0 ? 12 : month;
}

// The number of a date in the usual form, a day of one or two digits and a two-digit year, read
// without the digits' text StoredDateToNumber builds for any other form; it gives the same number.
std::optional<DateNumber> PlainStoredDateToNumber(std::string_view text, year currentYear) {
    // A first hyphen at 1 or 2 means a day of one or two characters; anything else is left to the
    // general reading in StoredDateToNumber.
    const auto firstHyphen = text.find('-');
    if (firstHyphen != 1 && firstHyphen != 2)
        return std::nullopt;
    const std::string_view dayText = text.substr(0, firstHyphen);
    // The text is at least two characters here, since the hyphen is not first, so both year
    // indexes are in range.
    const std::string_view yearText = text.substr(text.size() - 2);
    if (!std::ranges::all_of(dayText, IsDigit) || !IsDigit(yearText[0]) || !IsDigit(yearText[1]))
        return std::nullopt;
    const int month = MonthOrDecember(MonthPart(text));
    const int twoDigits = (yearText[0] - '0') * 10 + (yearText[1] - '0');
    int dayNumber = 0;
    for (const char digit : dayText)
        dayNumber = dayNumber * 10 + (digit - '0');
    // For 5-Jan-05 with a current year of 2024, 05 folds to 2005 and the number is 2005 * 10000 +
    // 1 * 100 + 5 = 20050105.
    return DateNumber{YearOfTwoDigits(twoDigits, currentYear) * 10000 + month * 100 + dayNumber};
}

// A date number as its year, month and day fields, checked for nothing.
year_month_day Fields(DateNumber date) {
    // 20050105 splits into 2005, 1 and 5; a day of 32 passes through too, so the result may fail
    // ok().
    const std::int32_t number = date.Value();
    return year_month_day{year(number / 10000), month(static_cast<unsigned>(number / 100 % 100)),
                          day(static_cast<unsigned>(number % 100))};
}

// YYYY-MM-DD, all eight of them digits.
bool IsPlainIsoForm(std::string_view text) {
    return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
           std::ranges::all_of(std::array{0, 1, 2, 3, 5, 6, 8, 9},
                               [text](int at) { return IsDigit(text[static_cast<std::size_t>(at)]); });
}

// The number of the two digits at `at`.
int TwoDigits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

year_month_day Today() {
    return Clock::Instance().Today();
}

year_month_day AddDays(year_month_day date, int count) {
    // Counting in sys_days carries across month ends: 31 January plus one day is 1 February.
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
    // Only the year changes, so 2024-02-29 less one year is 2023-02-29, which fails ok() and is
    // rolled on below.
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
    // % keeps the sign, so a negative remainder, such as -5 for year -5, takes the snprintf path;
    // 2005 gives 5, written below as 05.
    const int year = static_cast<int>(date.year()) % 100;
    const std::string_view month = MonthName(static_cast<unsigned>(date.month()));
    if (year < 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%u-%s-%02d", day, month.data(), year);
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
    // The day is always built with two digits and the first is dropped below 10: 05-Jan-05 is
    // returned as 5-Jan-05.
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
    return StoredDate(text, Today().year());
}

std::optional<year_month_day> StoredDate(std::string_view text, year currentYear) {
    // The shape, the month name and the day against the month's longest are checked before the
    // year is folded.
    const calendar_detail::MonthAndDay date = calendar_detail::StoredMonthAndDay(text);
    if (date.month == 0)
        return std::nullopt;
    const year_month_day read{year(YearOfTwoDigits(calendar_detail::StoredTwoDigitYear(text), currentYear)),
                              month(static_cast<unsigned>(date.month)), day(static_cast<unsigned>(date.day))};
    // ok() is what turns down 29 February of a year that is not leap: 29-Feb-23 with a current
    // year of 2024 folds to 2023 and gives nullopt.
    return read.ok() ? std::optional(read) : std::nullopt;
}

DateNumber StoredDateNumber(std::string_view storedDate, year currentYear) {
    const char* const p = storedDate.data();
    // Nothing is checked, so the text must be one IsStoredDate accepts. hyphen is 1 for D-Mon-YY
    // and 2 for DD-Mon-YY: for 15-Mar-99 the day is 15, the month letters start at 3 and the year
    // digits sit at 7 and 8, giving 19990315 with a current year of 2024.
    const std::size_t hyphen = storedDate.size() - 7;
    const int dayNumber = hyphen == 1 ? p[0] - '0' : (p[0] - '0') * 10 + (p[1] - '0');
    const int monthNumber = MonthOfLetters(p + hyphen + 1);
    const int twoDigits = (p[hyphen + 5] - '0') * 10 + (p[hyphen + 6] - '0');
    return DateNumber{YearOfTwoDigits(twoDigits, currentYear) * 10000 + monthNumber * 100 + dayNumber};
}

std::array<char, 8> StoredDateDigits(std::string_view storedDate, year currentYear) {
    // Two characters per month, read at (month - 1) * 2, so the month's digits are copied instead
    // of formatted; the month name must be a valid one for the index to fall inside the table.
    static constexpr std::array<char, 24> kMonthDigits = {'0', '1', '0', '2', '0', '3', '0', '4',
                                                          '0', '5', '0', '6', '0', '7', '0', '8',
                                                          '0', '9', '1', '0', '1', '1', '1', '2'};
    const char* const p = storedDate.data();
    const std::size_t hyphen = storedDate.size() - 7;
    const int twoDigits = (p[hyphen + 5] - '0') * 10 + (p[hyphen + 6] - '0');
    const bool twentyFirst = YearOfTwoDigits(twoDigits, currentYear) >= 2000;
    const auto month = static_cast<std::size_t>(MonthOfLetters(p + hyphen + 1) - 1) * 2;
    // For 5-Jan-05 hyphen is 1, so a 0 goes before p[hyphen - 1], which is then p[0]; the result
    // is 20050105 when 05 folds to 2005.
    return {
        twentyFirst ? '2' : '1', twentyFirst ? '0' : '9',  p[hyphen + 5], p[hyphen + 6], kMonthDigits[month],
        kMonthDigits[month + 1], hyphen == 1 ? '0' : p[0], p[hyphen - 1]};
}

DateNumber StoredDateToNumber(std::string_view text) {
    return StoredDateToNumber(text, Today().year());
}

DateNumber StoredDateToNumber(std::string_view text, year currentYear) {
    // Only what the plain reader turns down comes below: a day of no characters or of three or
    // more, no hyphen, or a non-digit in the day or the year.
    if (const auto plain = PlainStoredDateToNumber(text, currentYear))
        return *plain;
    const auto firstHyphen = text.find('-');
    if (text == "0" || firstHyphen == std::string_view::npos)
        return DateNumber{};
    const std::string_view dayText = text.substr(0, firstHyphen);
    // Only a one-character day is padded: a day of 005 is kept whole, so the joined text is then
    // longer than eight digits.
    const std::string dayDigits = dayText.size() == 1 ? "0" + std::string(dayText) : std::string(dayText);
    const int month = MonthOrDecember(MonthPart(text));
    const std::string monthDigits = (month < 10 ? "0" : "") + std::to_string(month);
    const std::string_view yearText = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    std::string century = "19";
    if (yearText.size() == 2 && IsDigit(yearText[0]) && IsDigit(yearText[1]) &&
        YearOfTwoDigits((yearText[0] - '0') * 10 + (yearText[1] - '0'), currentYear) >= 2000)
        century = "20";
    // The pieces are joined as century, year, month and day and read as one integer.
    return DateNumber{
        static_cast<std::int32_t>(ReadInteger(century + std::string(yearText) + monthDigits + dayDigits))};
}

std::optional<year_month_day> ReadStoredDate(std::string_view text) {
    return ReadStoredDate(text, Today().year());
}

std::optional<year_month_day> ReadStoredDate(std::string_view text, year currentYear) {
    const DateNumber number = StoredDateToNumber(text, currentYear);
    // Zero is the only failure; any other number is split unchecked, so callers test ok()
    // themselves, as PeriodicityOfTail does.
    if (number == DateNumber{})
        return std::nullopt;
    return Fields(number);
}

std::optional<year_month_day> IsoDate(std::string_view text) {
    if (!IsPlainIsoForm(text))
        return std::nullopt;
    // 2005-01-05 gives the year 20 * 100 + 5; ok() below turns down a day the month lacks, such as
    // 2005-02-30.
    const year_month_day date{year(TwoDigits(text, 0) * 100 + TwoDigits(text, 2)),
                              month(static_cast<unsigned>(TwoDigits(text, 5))),
                              day(static_cast<unsigned>(TwoDigits(text, 8)))};
    return date.ok() ? std::optional(date) : std::nullopt;
}

bool IsIsoDate(std::string_view text) {
    // Only the first hyphen's place is looked at, so 2005-13-45 counts too.
    return text.find('-') == 4;
}

std::string IsoDateToStored(std::string_view text) {
    const auto firstHyphen = text.find('-');
    if (firstHyphen == std::string_view::npos)
        return std::string(text);
    const std::string_view rest = text.substr(firstHyphen + 1);
    const auto secondHyphen = rest.find('-');
    // The month is at most the two characters after the first hyphen and the year is the
    // characters at 2 and 3: 2005-01-05 gives 01 and 05.
    const std::string_view monthText = rest.substr(0, std::min<std::size_t>(2, rest.size()));
    std::string_view dayText =
        secondHyphen == std::string_view::npos ? std::string_view{} : rest.substr(secondHyphen + 1);
    const std::string_view yearText = text.substr(std::min<std::size_t>(2, text.size()), 2);

    std::string monthName(monthText);
    // Only 01 to 12 become a name; 13 stays as written, which ReadStoredDate reads as December.
    if (monthText.size() == 2 && IsDigit(monthText[0]) && IsDigit(monthText[1])) {
        const int number = (monthText[0] - '0') * 10 + (monthText[1] - '0');
        if (number >= 1 && number <= 12)
            monthName = MonthName(static_cast<unsigned>(number));
    }
    // One leading zero is dropped: 05 becomes 5, 00 becomes 0.
    if (!dayText.empty() && dayText.front() == '0')
        dayText.remove_prefix(1);
    return std::string(dayText) + "-" + monthName + "-" + std::string(yearText);
}

std::optional<year_month_day> ReadIsoDateAsStored(std::string_view text, year currentYear) {
    const int monthNumber = IsPlainIsoForm(text) ? TwoDigits(text, 5) : 0;
    // Only a month of 01 to 12 takes its name in the stored form; any other goes the long way.
    if (monthNumber < 1 || monthNumber > 12)
        return ReadStoredDate(IsoDateToStored(text), currentYear);
    // The year keeps only its last two digits and folds like a stored year: with a current year of
    // 2024, 1999-03-15 stays 1999 but 2030-03-15 becomes 1930. The day is not checked, as in
    // ReadStoredDate.
    return year(YearOfTwoDigits(TwoDigits(text, 2), currentYear)) /
           month(static_cast<unsigned>(monthNumber)) / day(static_cast<unsigned>(TwoDigits(text, 8)));
}

} // namespace tessaly
