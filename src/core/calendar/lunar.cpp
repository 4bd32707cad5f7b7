// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/lunar.h"

#include <array>
#include <cstdint>

namespace tessaly {

using namespace std::chrono;

namespace {

// One lunar year a number, as the astronomical almanacs' tables encode them: the lowest four bits
// the leap month (0 for none); bits 15 down to 4 the lengths of months 1 to 12 (set: 30 days, else
// 29); bit 16 the length of the leap month.
constexpr std::array<std::uint32_t, 42> kYears = {
    0x0c960, 0x0d954, 0x0d4a0, 0x0da50, 0x07552, 0x056a0, 0x0abb7, 0x025d0, 0x092d0, 0x0cab5, // 2000
    0x0a950, 0x0b4a0, 0x0baa4, 0x0ad50, 0x055d9, 0x04ba0, 0x0a5b0, 0x15176, 0x052b0, 0x0a930, // 2010
    0x07954, 0x06aa0, 0x0ad50, 0x05b52, 0x04b60, 0x0a6e6, 0x0a4e0, 0x0d260, 0x0ea65, 0x0d530, // 2020
    0x05aa0, 0x076a3, 0x096d0, 0x04afb, 0x04ad0, 0x0a4d0, 0x1d0b6, 0x0d250, 0x0d520, 0x0dd45, // 2030
    0x0b5a0, 0x056d0,                                                                         // 2040
};
static_assert(std::ssize(kYears) == 1 + (kLastLunarYear - kFirstLunarYear).count());

// The Lunar New Year of the first known year.
constexpr sys_days kFirstNewYear{2000y / February / 5};

unsigned MonthLength(std::uint32_t code, unsigned month) {
    return (code & (0x10000u >> month)) != 0 ? 30 : 29;
}

unsigned LeapMonth(std::uint32_t code) {
    return code & 0xfu;
}

unsigned LeapLength(std::uint32_t code) {
    if (LeapMonth(code) == 0)
        return 0;
    return (code & 0x10000u) != 0 ? 30 : 29;
}

// The days of months 1 to `months` of a year with its leap month if it falls among them.
unsigned DaysOfMonths(std::uint32_t code, unsigned months) {
    unsigned total = 0;
    for (unsigned m = 1; m <= months; ++m)
        total += MonthLength(code, m) + (LeapMonth(code) == m ? LeapLength(code) : 0);
    return total;
}

} // namespace

std::optional<sys_days> LunarDay(year which, unsigned month, unsigned day) {
    if (which < kFirstLunarYear || which > kLastLunarYear || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(int(which) - int(kFirstLunarYear));
    if (day > MonthLength(kYears[index], month))
        return std::nullopt;
    sys_days newYear = kFirstNewYear;
    for (std::size_t i = 0; i < index; ++i)
        newYear += days{DaysOfMonths(kYears[i], 12)};
    return newYear + days{DaysOfMonths(kYears[index], month - 1) + day - 1};
}

} // namespace tessaly
