// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One record of a security data file as the price chart draws it.
struct PriceBar {
    std::chrono::year_month_day date{};
    // Days since 1 January 1970: the position of the bar on the chart's date axis.
    int day = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    // False for a record that gives only the close (open, high and low empty or 0): the bar is
    // drawn on the close line only, with open, high and low set to the close.
    bool hasRange = true;
    // The record's row in the data display, so a bar and its row find each other.
    int row = 0;
};

// The date of a record's date field, strictly read: a stored date (5-Jan-05) or an ISO date
// (2005-01-05) of a real calendar day; nullopt for anything else.
std::optional<std::chrono::year_month_day> ParseChartDate(std::string_view text);
// A whole field that is a finite decimal number (blanks around it allowed); nullopt otherwise.
std::optional<double> ParseChartNumber(std::string_view text);

// The simple moving average of the close over `length` bars, one value a bar; NaN for the bars
// before the first full `length` bars.
std::vector<double> MovingAverage(std::span<const PriceBar> bars, std::size_t length);

// The bars of one security, oldest first. A record the chart cannot use (too few fields, a field
// that is not a number, a date that does not parse) is left out and counted, never drawn as 0.
class ChartSeries {
public:
    // The lengths, in bars, of the two moving averages the chart offers.
    static constexpr std::size_t kShortAverage = 50;
    static constexpr std::size_t kLongAverage = 200;

    // Adds the record shown in `row`, given by its fields (date, open, high, low, close, volume).
    // False when the record was left out.
    bool AddRecord(int row, std::span<const std::string_view> fields);
    // Puts the bars in date order and works out the moving averages; call once after the last
    // AddRecord.
    void Finish();
    void Clear();

    const std::vector<PriceBar>& Bars() const { return bars_; }
    bool Empty() const { return bars_.empty(); }
    std::size_t Size() const { return bars_.size(); }
    int SkippedCount() const { return skipped_; }

    // The index of the bar of data display row `row`; nullopt when that row was left out.
    std::optional<std::size_t> IndexOfRow(int row) const;
    // The usual number of days from one bar to the next (1 for daily data, 7 for weekly...).
    int TypicalSpacing() const { return spacing_; }
    // False when some bar has only its close, so the series can be drawn only as the close line.
    bool HasRanges() const { return closeOnly_ == 0; }
    // The kShortAverage- and kLongAverage-bar moving averages, one value a bar (see MovingAverage).
    const std::vector<double>& ShortAverage() const { return shortAverage_; }
    const std::vector<double>& LongAverage() const { return longAverage_; }

private:
    std::vector<PriceBar> bars_;
    std::vector<std::size_t> indexOfRow_;
    std::vector<double> shortAverage_;
    std::vector<double> longAverage_;
    int skipped_ = 0;
    int closeOnly_ = 0;
    int spacing_ = 1;
};

} // namespace tessaly
