// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/chartseries.h"

#include "core/base/numbers.h"
#include "core/base/trim.h"
#include "core/datafile/calendar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace tessaly {

namespace {

// The fields are date, open, high, low, close and volume, in the order AddRecord reads them into
// values.
constexpr std::size_t kChartFields = 6;
constexpr double kLargestValue = 1e15;

// An open, high or low the record does not give: an empty field, or 0, which no traded price is.
bool IsMissingPrice(std::string_view text) {
    return TrimBlanks(text).empty() || ParseChartNumber(text) == 0.0;
}

// Whole days since 1970-01-01, so bars can be compared and subtracted as plain ints.
int DaysSinceEpoch(std::chrono::year_month_day date) {
    return static_cast<int>(std::chrono::sys_days(date).time_since_epoch().count());
}

} // namespace

std::optional<std::chrono::year_month_day> ParseChartDate(std::string_view text) {
    text = TrimBlanks(text);
    // The ISO form is tried first; text it does not take is tried as a stored date.
    if (const auto date = IsoDate(text))
        return date;
    return StoredDate(text);
}

std::optional<double> ParseChartNumber(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty())
        return std::nullopt;
    // from_chars takes no leading plus sign; the files' number rule does.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters, as in "1.5x", reject the whole field. isfinite also rejects the "inf"
    // and "nan" that from_chars accepts.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<double> MovingAverage(std::span<const PriceBar> bars, std::size_t length) {
    // Bars before a full window stay NaN, and so does every bar when length is 0. For example,
    // length 3 over closes 1, 2, 3, 4 gives NaN, NaN, 2, 3.
    std::vector<double> averages(bars.size(), std::numeric_limits<double>::quiet_NaN());
    if (length == 0)
        return averages;
    double sum = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        sum += bars[i].close;
        // The running sum drops the close that has left the window, so each bar costs one addition
        // and one subtraction.
        if (i >= length)
            sum -= bars[i - length].close;
        if (i + 1 >= length)
            averages[i] = sum / static_cast<double>(length);
    }
    return averages;
}

bool ChartSeries::AddRecord(int row, std::span<const std::string_view> fields) {
    PriceBar bar;
    bar.row = row;
    std::array<double, kChartFields - 1> values{};
    // A record needs six fields and a non-negative row, because the row later indexes indexOfRow_
    // in Finish.
    bool usable = fields.size() >= kChartFields && row >= 0;
    if (usable) {
        const auto date = ParseChartDate(fields[0]);
        usable = date.has_value();
        bar.date = date.value_or(bar.date);
    }
    // When open, high and low are all missing, only close and volume are parsed, and the bar is
    // drawn flat at its close.
    const bool closeOnly = usable && std::all_of(fields.begin() + 1, fields.begin() + 4, IsMissingPrice);
    for (std::size_t i = closeOnly ? 4 : 1; usable && i < kChartFields; ++i) {
        const auto value = ParseChartNumber(fields[i]);
        // Beyond any real price or volume, and far enough from overflow to scale safely.
        usable = value.has_value() && std::fabs(*value) <= kLargestValue;
        if (usable)
            values[i - 1] = *value;
    }
    // A rejected record is only counted; nothing is added to bars_.
    if (!usable) {
        ++skipped_;
        return false;
    }
    bar.day = DaysSinceEpoch(bar.date);
    bar.close = values[3];
    bar.hasRange = !closeOnly;
    bar.open = closeOnly ? bar.close : values[0];
    bar.high = closeOnly ? bar.close : values[1];
    bar.low = closeOnly ? bar.close : values[2];
    bar.volume = values[4];
    closeOnly_ += closeOnly ? 1 : 0;
    bars_.push_back(bar);
    return true;
}

void ChartSeries::Finish() {
    // stable_sort keeps records of the same day in the order they were added.
    std::stable_sort(bars_.begin(), bars_.end(),
                     [](const PriceBar& a, const PriceBar& b) { return a.day < b.day; });
    indexOfRow_.clear();
    int lastRow = -1;
    for (const PriceBar& bar : bars_)
        lastRow = std::max(lastRow, bar.row);
    // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): a model row is at least -1, far from INT_MAX.
    indexOfRow_.assign(static_cast<std::size_t>(lastRow + 1), bars_.size());
    for (std::size_t i = 0; i < bars_.size(); ++i)
        indexOfRow_[static_cast<std::size_t>(bars_[i].row)] = i;
    // The median distance between neighbours tells daily from weekly or monthly data.
    std::vector<int> gaps;
    gaps.reserve(bars_.size());
    for (std::size_t i = 1; i < bars_.size(); ++i)
        if (bars_[i].day > bars_[i - 1].day)
            gaps.push_back(bars_[i].day - bars_[i - 1].day);
    spacing_ = 1;
    if (!gaps.empty()) {
        // nth_element places the middle gap. Gaps 1, 1, 3, 1 (daily bars across a weekend) give 1;
        // a weekly series gives 7.
        auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
        std::nth_element(gaps.begin(), middle, gaps.end());
        spacing_ = std::max(1, *middle);
    }
    shortAverage_ = MovingAverage(bars_, kShortAverage);
    longAverage_ = MovingAverage(bars_, kLongAverage);
}

void ChartSeries::Clear() {
    bars_.clear();
    indexOfRow_.clear();
    shortAverage_.clear();
    longAverage_.clear();
    skipped_ = 0;
    closeOnly_ = 0;
    spacing_ = 1;
}

// The result is the sorted bar index of a model row. Negative rows, rows past the table and
// skipped rows give nullopt.
std::optional<std::size_t> ChartSeries::IndexOfRow(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= indexOfRow_.size() ||
        indexOfRow_[static_cast<std::size_t>(row)] >= bars_.size())
        return std::nullopt;
    return indexOfRow_[static_cast<std::size_t>(row)];
}

std::string ShortNumber(double value) {
    // Whole values below 1e15 print as integers. Others print in fixed notation with the shortest
    // digits that read back the same, and a failed conversion gives empty text.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return FormatInteger(static_cast<std::int64_t>(value));
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

std::string CrosshairText(const PriceBar& bar,
                          const std::function<std::string(std::chrono::year_month_day)>& dayText) {
    // Without a dayText, the stored date form is used. A close-only bar leaves out O, H and L,
    // which would only repeat the close.
    const std::string date = dayText ? dayText(bar.date) : StoredText(bar.date);
    if (!bar.hasRange)
        return date + "  C " + ShortNumber(bar.close) + "  V " + ShortNumber(bar.volume);
    return date + "  O " + ShortNumber(bar.open) + "  H " + ShortNumber(bar.high) + "  L " +
           ShortNumber(bar.low) + "  C " + ShortNumber(bar.close) + "  V " + ShortNumber(bar.volume);
}

} // namespace tessaly
