// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/plainrecord.h"

#include "core/datafile/calendar.h"
#include "core/metastock/metastockconversion.h"

#include <array>
#include <cstdint>

namespace tessaly {

namespace {

constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a stored date (5-Jan-05) and the comma after it, moving `p` past both; false for any other
// text, and for 29 February, whose century the general reading decides.
bool ReadPlainDate(const char*& p, const char* end, std::chrono::year currentYear, DateNumber& date) {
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

// ReadPlainDecimal, kept where the one-pass reading can inline it.
inline bool ReadDecimalDigits(const char*& p, const char* end, double& value) {
    constexpr std::ptrdiff_t kMostDigits = 15;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    // Wraps harmlessly past 19 digits: such a text is turned down below.
    std::uint64_t digitsValue = 0;
    const char* const first = p;
    for (; p < end && IsDigit(*p); ++p)
        digitsValue = digitsValue * 10 + static_cast<std::uint64_t>(*p - '0');
    std::ptrdiff_t digits = p - first;
    std::ptrdiff_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        for (; p < end && IsDigit(*p); ++p)
            digitsValue = digitsValue * 10 + static_cast<std::uint64_t>(*p - '0');
        fractionDigits = p - fraction;
        digits += fractionDigits;
    }
    if ((p < end && *p != ',') || digits == 0 || digits > kMostDigits)
        return false;
    value = static_cast<double>(digitsValue);
    if (fractionDigits > 0)
        value /= kPowersOfTen[static_cast<std::size_t>(fractionDigits)];
    if (negative)
        value = -value;
    return true;
}

} // namespace

bool ReadPlainDecimal(const char*& p, const char* end, double& value) {
    return ReadDecimalDigits(p, end, value);
}

std::optional<DataRecord> ConvertPlainLine(std::string_view line, std::chrono::year currentYear) {
    const char* p = line.data();
    const char* const end = p + line.size();
    DateNumber date;
    if (!ReadPlainDate(p, end, currentYear, date))
        return std::nullopt;
    // Open, high, low, close, volume and the adjusted close when the line has one.
    std::array<double, 6> values{};
    std::size_t count = 0;
    while (true) {
        if (count == values.size() || !ReadDecimalDigits(p, end, values[count]))
            return std::nullopt;
        ++count;
        if (p == end)
            break;
        ++p;
    }
    if (count < 5)
        return std::nullopt;
    const float adjusted = static_cast<float>(count == 6 ? values[5] : values[3]);
    return MakeRecord(date, {values[0], values[1], values[2], values[3], values[4]}, adjusted);
}

} // namespace tessaly
