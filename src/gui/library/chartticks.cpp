// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/chartticks.h"

#include "core/datafile/calendar.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <span>

namespace tessaly {

namespace {

// The kind of calendar period a date tick follows; Day steps are counted in bars, the others in
// calendar periods.
enum class Unit { Day, Week, Month, Year };

// One candidate tick spacing: `count` units per tick, and `days` its rough length in calendar
// days, used only to estimate how many ticks it would give.
struct Step {
    Unit unit;
    int count;
    double days;
};

// Ordered from finest to coarsest, since ChooseStep takes the first one that fits.
constexpr std::array<Step, 15> kSteps = {{{Unit::Day, 1, 1},
                                          {Unit::Day, 2, 2},
                                          {Unit::Week, 1, 7},
                                          {Unit::Week, 2, 14},
                                          {Unit::Month, 1, 30.44},
                                          {Unit::Month, 3, 91.3},
                                          {Unit::Month, 6, 182.6},
                                          {Unit::Year, 1, 365.25},
                                          {Unit::Year, 2, 730.5},
                                          {Unit::Year, 5, 1826},
                                          {Unit::Year, 10, 3652},
                                          {Unit::Year, 20, 7305},
                                          {Unit::Year, 50, 18262},
                                          {Unit::Year, 100, 36525},
                                          {Unit::Year, 500, 182621}}};

// 5 January 1970, the first Monday of the axis' day count.
constexpr long kFirstMonday = 4;

// Turns the axis' day count, days since 1 January 1970 as sys_days counts them, into a civil date.
std::chrono::year_month_day CalendarOf(long day) {
    return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(day)));
}

std::string DayLabel(long day, const DayText& dayText) {
    return dayText ? dayText(CalendarOf(day)) : StoredText(CalendarOf(day));
}

// Month name from MonthName, then a two-digit year; the double modulo keeps it in 0..99 for
// negative years as well, so 2005 gives "05" and year -1 gives "99".
std::string MonthLabel(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%s-%02d", MonthName(static_cast<unsigned>(date.month())).data(),
                  (static_cast<int>(date.year()) % 100 + 100) % 100);
    return text;
}

// Division that rounds toward minus infinity, for b > 0, so days before 1970 fall into the right
// period: FloorDiv(-1, 7) is -1, where -1 / 7 would be 0.
long FloorDiv(long a, long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The finest step that leaves at most `maxCount` ticks over `bars` bars spanning `calendarDays`.
Step ChooseStep(double calendarDays, double bars, int maxCount) {
    for (const Step& candidate : kSteps) {
        // Day steps are counted in bars, because weekends and holidays take no room on the axis;
        // the others are counted in calendar days. For 250 bars over 365 days with maxCount 10:
        // 250, 125, 52.1, 26.1 and 12.0 ticks are too many, and Month 3 gives 4.0, so the ticks
        // fall on quarters.
        const double ticks =
            candidate.unit == Unit::Day ? bars / candidate.count : calendarDays / candidate.days;
        if (ticks <= maxCount)
            return candidate;
    }
    // When even the coarsest step leaves too many ticks, it is still used.
    return kSteps.back();
}

// The number of the week, month, year... of `step` that holds `day`; a tick goes where it changes.
long PeriodOf(const Step& step, long day) {
    const auto date = CalendarOf(day);
    switch (step.unit) {
    case Unit::Day:
        return day;
    case Unit::Week:
        // Weeks are counted from a Monday, so a week period changes on Mondays; `count` then
        // groups that many weeks.
        return FloorDiv(FloorDiv(day - kFirstMonday, 7), step.count);
    case Unit::Month:
        // Months are numbered year * 12 + month - 1 so that they run on across years; with count
        // 3, January 2005 is 24060 / 3 = 8020 and April is 24063 / 3 = 8021, so quarters open in
        // January, April, July and October.
        return FloorDiv(static_cast<long>(static_cast<int>(date.year())) * 12 +
                            static_cast<long>(static_cast<unsigned>(date.month())) - 1,
                        step.count);
    case Unit::Year:
        // Dividing the year by count makes a decade tick fall on years divisible by 10.
        return FloorDiv(static_cast<int>(date.year()), step.count);
    }
    return day;
}

std::string LabelOf(const Step& step, long day, const DayText& dayText) {
    switch (step.unit) {
    case Unit::Day:
    case Unit::Week:
        // A week tick shows the whole date of the first bar of that week.
        return DayLabel(day, dayText);
    case Unit::Month:
        return MonthLabel(CalendarOf(day));
    case Unit::Year:
        return std::to_string(static_cast<int>(CalendarOf(day).year()));
    }
    return DayLabel(day, dayText);
}

// Decimals that write a value of 1, 2 or 5 times a power of ten exactly.
int DecimalsOf(double value) {
    // The 1e-9 nudge keeps an exact power of ten whose log10 comes out a hair low from gaining a
    // decimal. For example, 0.05 gives floor(-1.30) = -2, so 2 decimals, and 20 gives 0.
    return std::max(0, static_cast<int>(-std::floor(std::log10(value) + 1e-9)));
}

// Whether neighbouring `values` lie at least `gap` apart on a log10 axis.
bool FarEnoughApart(const std::vector<double>& values, double gap) {
    for (std::size_t i = 1; i < values.size(); ++i)
        if (std::log10(values[i] / values[i - 1]) < gap * (1 - 1e-9))
            return false;
    return true;
}

// Each of `mantissas` times every `stride`th power of ten, inside [low, high].
PriceTicks DecadeTicks(double low, double high, std::span<const double> mantissas, int stride) {
    PriceTicks ticks;
    const int firstPower = static_cast<int>(std::floor(std::log10(low)));
    const int lastPower = static_cast<int>(std::ceil(std::log10(high)));
    for (int power = firstPower; power <= lastPower; ++power) {
        // In C++ the % operator can return a negative result for negative powers (-2 % 5 is -2),
        // so this form maps it into 0..stride-1 first.
        if (((power % stride) + stride) % stride != 0)
            continue;
        for (double mantissa : mantissas) {
            const double value = mantissa * std::pow(10.0, power);
            if (value >= low * (1 - 1e-9) && value <= high * (1 + 1e-9)) {
                ticks.values.push_back(value);
                ticks.decimals = std::max(ticks.decimals, DecimalsOf(value));
                // Each label has its own decimals, so 0.5 reads "0.5" and 1 reads "1", while
                // `decimals` holds the largest needed.
                ticks.labels.push_back(FormatTick(value, DecimalsOf(value)));
            }
        }
    }
    return ticks;
}

} // namespace

PriceTicks ChoosePriceTicks(double low, double high, int maxCount) {
    PriceTicks ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || high <= low || maxCount < 1)
        return ticks;
    // Picks the smallest of 1, 2, 5 or 10 times a power of ten that is at least range / maxCount.
    // For example, for 0..97 with maxCount 5, raw is 19.4, magnitude 10 and norm 1.94, so the step
    // is 20 and the ticks are 0, 20, 40, 60 and 80.
    const double raw = (high - low) / maxCount;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // The tolerance keeps 0.2 / 0.1 a step of 2, not 5.
    const double norm = raw / magnitude * (1 - 1e-9);
    const double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    ticks.decimals = DecimalsOf(step);
    // Counted, not stepped by adding: near 1e16 adding 1 to a double changes nothing.
    const double first = std::ceil(low / step - 1e-9);
    for (int k = 0; k <= maxCount + 1; ++k) {
        const double value = (first + k) * step;
        if (value > high + step * 1e-9)
            break;
        // Keeps the values strictly increasing, dropping a product that came out no larger than
        // the one before.
        if (ticks.values.empty() || value > ticks.values.back()) {
            ticks.values.push_back(value);
            ticks.labels.push_back(FormatTick(value, ticks.decimals));
        }
    }
    return ticks;
}

PriceTicks ChooseLogPriceTicks(double low, double high, int maxCount) {
    if (!std::isfinite(low) || !std::isfinite(high) || !(low > 0) || high <= low || maxCount < 1)
        return {};
    // The least distance allowed between ticks, in decades of the axis.
    const double gap = std::log10(high / low) / maxCount;
    // The most ticks that keep their distance; on a tie the powers of ten win.
    PriceTicks best;
    // Only a strictly larger set replaces the best one, so on equal counts the order of the calls
    // below decides which one wins.
    const auto consider = [&](PriceTicks ticks) {
        if (ticks.values.size() > best.values.size() && FarEnoughApart(ticks.values, gap))
            best = std::move(ticks);
    };
    static constexpr double kOne[] = {1};
    static constexpr double kRound[] = {1, 2, 5};
    static constexpr double kFiner[] = {1, 2, 3, 5};
    static constexpr double kEvery[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // For 10..1000 with maxCount 4, gap is 0.5: the 1-2-5 sets fail because 10 and 20 are only
    // 0.30 apart, the powers of ten 10, 100 and 1000 pass, and no later candidate holds more than
    // three ticks.
    consider(DecadeTicks(low, high, kRound, 1));
    consider(DecadeTicks(low, high, kFiner, 1));
    consider(DecadeTicks(low, high, kEvery, 1));
    consider(DecadeTicks(low, high, kOne, 1));
    for (int stride : {2, 5, 10, 20, 50, 100})
        consider(DecadeTicks(low, high, kOne, stride));
    // Evenly spaced ticks are tried last, from maxCount down, and win only with more ticks than
    // any decade set.
    for (int count = maxCount; count >= 1; --count)
        consider(ChoosePriceTicks(low, high, count));
    return best;
}

PriceTicks ChooseVolumeTicks(double high, int maxCount) {
    // Starting from 0 makes the values multiples of the step. For example, 2.4e6 with maxCount 5
    // gives a step of 500000; 0 is then dropped and the rest are relabelled "500K", "1M", "1.5M"
    // and "2M".
    PriceTicks ticks = ChoosePriceTicks(0, high, maxCount);
    ticks.labels.clear();
    std::erase_if(ticks.values, [](double value) { return value <= 0; });
    for (double value : ticks.values)
        ticks.labels.push_back(FormatVolume(value));
    return ticks;
}

std::string FormatVolume(double value) {
    static constexpr std::array<std::pair<double, const char*>, 3> kUnits = {
        {{1e9, "B"}, {1e6, "M"}, {1e3, "K"}}};
    // The units are tried largest first, so the first one that fits wins. %.4g keeps four
    // significant digits and drops trailing zeros, so 12500 reads "12.5K".
    for (const auto& [size, suffix] : kUnits) {
        if (std::abs(value) >= size) {
            char text[32];
            std::snprintf(text, sizeof text, "%.4g%s", value / size, suffix);
            return text;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string FormatTick(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // A tick just below zero would otherwise read "-0.00".
    std::string result = text;
    // A string made only of '-', '0' and '.' is a zero.
    if (result.find_first_not_of("-0.") == std::string::npos && result.front() == '-')
        result.erase(0, 1);
    return result;
}

std::vector<DateTick> ChooseDateTicks(std::span<const PriceBar> bars, std::size_t first, std::size_t last,
                                      int maxCount, const DayText& dayText) {
    std::vector<DateTick> ticks;
    // `last` is clipped to the series, so a range that runs past the end still works.
    last = std::min(last, bars.size());
    if (maxCount < 1 || first >= last)
        return ticks;
    const Step step =
        ChooseStep(bars[last - 1].day - bars[first].day + 1.0, static_cast<double>(last - first), maxCount);
    for (std::size_t i = first; i < last; ++i) {
        const long day = bars[i].day;
        if (step.unit == Unit::Day) {
            // Ticks go on bars whose index is a multiple of count, counted from the start of the
            // series rather than from `first`, so they stay on the same bars while the view pans.
            if (i % static_cast<std::size_t>(step.count) == 0)
                ticks.push_back({i, DayLabel(day, dayText)});
            continue;
        }
        // The first bar of a period; the very first bar only when it opens its period.
        const long before = i > 0 ? bars[i - 1].day : day - 1;
        if (PeriodOf(step, before) != PeriodOf(step, day))
            ticks.push_back({i, LabelOf(step, day, dayText)});
    }
    return ticks;
}

} // namespace tessaly
