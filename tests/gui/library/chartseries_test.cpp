// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "gui/library/chartperiod.h"
#include "gui/library/chartseries.h"
#include "gui/library/recordnumbers.h"
#include "support/testclock.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using std::chrono::year_month_day;
using tessaly::ChartSeries;

namespace {

// Splits on every comma and keeps empty fields, so "a,,b" gives "a", "", "b" and "" gives one
// empty field. The views point into the caller's string, which must outlive them.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const auto comma = line.find(',');
        fields.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

// Each line becomes a record numbered by its position. Finish runs after the last AddRecord and
// before any test reads the series.
ChartSeries SeriesOf(const std::vector<std::string>& lines) {
    ChartSeries series;
    for (std::size_t row = 0; row < lines.size(); ++row)
        series.AddRecord(static_cast<int>(row), Split(lines[row]));
    series.Finish();
    return series;
}

struct DateCase {
    const char* text;
    std::optional<std::chrono::year_month_day> expected;
};

// Shows each case by its text in test output, so a failing parse names the string that caused it.
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.text));
}

class ChartDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(ChartDateTest, ReadsOnlyRealDates) {
    using namespace std::chrono;
    // The clock is pinned to 15-Jan-2026. Under it the cases put the two-digit-year cut between 26
    // (read as 2026) and 27 (read as 1927).
    tessaly::test::ScopedClock clock(std::make_shared<tessaly::test::FixedClock>(year(2026) / January / 15));
    EXPECT_EQ(tessaly::ParseChartDate(GetParam().text), GetParam().expected) << GetParam().text;
}

// Accepted forms are d-Mon-yy with a capitalised month and yyyy-mm-dd with two-digit fields.
// Surrounding spaces and a trailing carriage return are tolerated. Impossible days (29-Feb-05,
// 31-Apr-05), lowercase months, four-digit years in the short form and header text like "Date"
// give no date.
INSTANTIATE_TEST_SUITE_P(
    Dates, ChartDateTest,
    testing::Values(DateCase{"5-Jan-05", std::chrono::year(2005) / 1 / 5},
                    DateCase{"28-Feb-99", std::chrono::year(1999) / 2 / 28},
                    DateCase{"31-Dec-26", std::chrono::year(2026) / 12 / 31},
                    DateCase{"1-Jan-27", std::chrono::year(1927) / 1 / 1},
                    DateCase{" 5-Jan-05\r", std::chrono::year(2005) / 1 / 5},
                    DateCase{"2005-01-05", std::chrono::year(2005) / 1 / 5},
                    DateCase{"29-Feb-04", std::chrono::year(2004) / 2 / 29},
                    DateCase{"29-Feb-05", std::nullopt}, DateCase{"31-Apr-05", std::nullopt},
                    DateCase{"5-jan-05", std::nullopt}, DateCase{"5-Foo-05", std::nullopt},
                    DateCase{"5-Jan-2005", std::nullopt}, DateCase{"0", std::nullopt},
                    DateCase{"", std::nullopt}, DateCase{"x-Jan-05", std::nullopt},
                    DateCase{"2005-13-01", std::nullopt}, DateCase{"2005-1-05", std::nullopt},
                    DateCase{"Date", std::nullopt}));

TEST(ChartNumberTest, TakesWholeNumericFieldsOnly) {
    EXPECT_EQ(tessaly::ParseChartNumber("12.5"), 12.5);
    EXPECT_EQ(tessaly::ParseChartNumber(" +3 "), 3.0);
    EXPECT_EQ(tessaly::ParseChartNumber("-0.25"), -0.25);
    EXPECT_EQ(tessaly::ParseChartNumber("1e3"), 1000.0);
    // Trailing text, a comma decimal, nan, inf and a value that overflows a double (1e999) are all
    // refused rather than partly read.
    for (const char* bad : {"", " ", "12abc", "abc", "N/A", "1,5", "nan", "inf", "1e999", "--1"})
        EXPECT_FALSE(tessaly::ParseChartNumber(bad).has_value()) << bad;
}

TEST(ChartSeriesTest, LeavesOutRecordsItCannotDrawAndCountsThem) {
    // Only rows 0 and 7 survive, and the other six count as skipped. Row 6 fails because a high of
    // 1e300 is treated as beyond any price.
    const ChartSeries series = SeriesOf({
        "3-Jan-05,1,2,0.5,1.5,100,1.5", // row 0: drawn
        "4-Jan-05,1,2,0.5,,100,1.5",    // missing close
        "5-Jan-05,1,2,0.5,null,100",    // non-numeric close
        "6-Jan-05,1,2,0.5",             // too few fields
        "Jan 7 2005,1,2,0.5,1.5,100",   // date that does not parse
        "",                             // empty line
        "8-Jan-05,1,1e300,0.5,1.5,100", // beyond any price
        "10-Jan-05,2,3,1.5,2.5,0,2.5",  // row 7: drawn, volume 0 is a real value
    });
    ASSERT_EQ(series.Size(), 2U);
    EXPECT_EQ(series.SkippedCount(), 6);
    EXPECT_EQ(series.Bars()[0].close, 1.5);
    EXPECT_EQ(series.Bars()[1].row, 7);
    EXPECT_EQ(series.Bars()[1].volume, 0.0);
    EXPECT_EQ(series.IndexOfRow(7), 1U);
    // IndexOfRow answers only for drawn rows: skipped, negative and out-of-range rows give no
    // index.
    for (int row : {-1, 1, 2, 5, 6, 8, 1000})
        EXPECT_FALSE(series.IndexOfRow(row).has_value()) << row;
    // day counts calendar days, so the gap from 3-Jan-05 to 10-Jan-05 is 7 even though the bars
    // are adjacent in the series.
    EXPECT_EQ(series.Bars()[1].day - series.Bars()[0].day, 7);
}

TEST(ChartSeriesTest, OrdersBarsByDateAndKeepsTheirRows) {
    // Rows are given out of date order. Each bar keeps its source row after sorting, so row 0
    // (5-Jan) lands at index 2.
    const ChartSeries series = SeriesOf({"5-Jan-05,1,1,1,3,0", "3-Jan-05,1,1,1,1,0", "4-Jan-05,1,1,1,2,0"});
    ASSERT_EQ(series.Size(), 3U);
    EXPECT_EQ(series.Bars()[0].date, std::chrono::year(2005) / 1 / 3);
    EXPECT_EQ(series.Bars()[0].row, 1);
    EXPECT_EQ(series.Bars()[2].row, 0);
    EXPECT_EQ(series.IndexOfRow(0), 2U);
}

TEST(ChartSeriesTest, TellsTheUsualSpacing) {
    // Gaps of 1, 1 and 5 days give 1, not their mean of about 2.33. Weekly bars give 7, and a
    // single bar falls back to 1.
    EXPECT_EQ(
        SeriesOf({"3-Jan-05,1,1,1,1,0", "4-Jan-05,1,1,1,1,0", "5-Jan-05,1,1,1,1,0", "10-Jan-05,1,1,1,1,0"})
            .TypicalSpacing(),
        1);
    EXPECT_EQ(SeriesOf({"3-Jan-05,1,1,1,1,0", "10-Jan-05,1,1,1,1,0", "17-Jan-05,1,1,1,1,0"}).TypicalSpacing(),
              7);
    EXPECT_EQ(SeriesOf({"3-Jan-05,1,1,1,1,0"}).TypicalSpacing(), 1);
}

// Records that give only the close (open, high and low empty or 0) are drawn on the close line;
// one missing just some of them is still left out.
TEST(ChartSeriesTest, KeepsCloseOnlyRecordsAndSaysSo) {
    // Rows 0 and 1 are close-only (open, high and low empty or 0) and are kept. Row 2 has a high
    // and low but no open, and row 3 has no close, so both are skipped.
    const ChartSeries series = SeriesOf({
        "3-Jan-05,,,,11,1000,11",
        "4-Jan-05,0,0,0,12.5,500,12.5",
        "5-Jan-05,,2,1,1.5,100,1.5",
        "6-Jan-05, , ,,,100,1.5",
    });
    ASSERT_EQ(series.Size(), 2U);
    EXPECT_EQ(series.SkippedCount(), 2);
    EXPECT_FALSE(series.HasRanges());
    for (const tessaly::PriceBar& bar : series.Bars()) {
        EXPECT_FALSE(bar.hasRange);
        EXPECT_EQ(bar.open, bar.close);
        EXPECT_EQ(bar.high, bar.close);
        EXPECT_EQ(bar.low, bar.close);
    }
    // The locale is fixed so number formatting is predictable. The close-only bar's readout leaves
    // out O, H and L.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(tessaly::ReadoutText(series.Bars()[1], 2).toStdString(), "2005-01-04  C 12.50  V 500");
    EXPECT_TRUE(SeriesOf({"3-Jan-05,1,2,0.5,1.5,100,1.5"}).HasRanges());
    // An empty series also reports true; the false above comes from its bars being close-only.
    EXPECT_TRUE(ChartSeries().HasRanges());
}

TEST(MovingAverageTest, MatchesAHandComputedTable) {
    std::vector<tessaly::PriceBar> bars(6);
    const double closes[] = {1, 2, 3, 4, 5, 10};
    for (std::size_t i = 0; i < bars.size(); ++i)
        bars[i].close = closes[i];
    // The first two entries are NaN because a three-bar window is not yet full. At index 5 the
    // window is 4, 5, 10, giving 19/3.
    const auto three = tessaly::MovingAverage(bars, 3);
    ASSERT_EQ(three.size(), 6U);
    EXPECT_TRUE(std::isnan(three[0]));
    EXPECT_TRUE(std::isnan(three[1]));
    EXPECT_DOUBLE_EQ(three[2], 2);
    EXPECT_DOUBLE_EQ(three[3], 3);
    EXPECT_DOUBLE_EQ(three[4], 4);
    EXPECT_DOUBLE_EQ(three[5], 19.0 / 3);
    const auto one = tessaly::MovingAverage(bars, 1);
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_DOUBLE_EQ(one[i], closes[i]);
    // A length of 0, or one longer than the six bars, gives all NaN while still one value per bar.
    for (std::size_t length : {0U, 7U})
        for (double value : tessaly::MovingAverage(bars, length))
            EXPECT_TRUE(std::isnan(value)) << length;
}

// The series works out its 50- and 200-bar averages once, in date order.
TEST(MovingAverageTest, SeriesHoldsItsFiftyAndTwoHundredBarAverages) {
    std::vector<std::string> lines;
    std::chrono::year_month_day date = std::chrono::year(2005) / 1 / 3;
    // Builds 250 consecutive days from 3-Jan-05 with closes 1 to 250. The lines are reversed, so
    // the series must sort them before averaging, after which bar k has close k+1.
    for (int i = 0; i < 250; ++i, date = tessaly::NextDay(date))
        lines.push_back(tessaly::StoredText(date) + ",1,1,1," + std::to_string(i + 1) + ",0");
    std::reverse(lines.begin(), lines.end());
    const ChartSeries series = SeriesOf(lines);
    ASSERT_EQ(series.ShortAverage().size(), 250U);
    ASSERT_EQ(series.LongAverage().size(), 250U);
    EXPECT_TRUE(std::isnan(series.ShortAverage()[48]));
    // Index 49 is the mean of 1..50 = 25.5 and index 249 the mean of 201..250 = 225.5. Likewise
    // the 200-bar average is 100.5 at 199 and 150.5 (51..250) at 249.
    EXPECT_DOUBLE_EQ(series.ShortAverage()[49], 25.5);
    EXPECT_DOUBLE_EQ(series.ShortAverage()[249], 225.5);
    EXPECT_TRUE(std::isnan(series.LongAverage()[198]));
    EXPECT_DOUBLE_EQ(series.LongAverage()[199], 100.5);
    EXPECT_DOUBLE_EQ(series.LongAverage()[249], 150.5);
}

// The readout gives every price the same decimals, so its columns line up from bar to bar.
TEST(ChartSeriesTest, ReadoutShowsTheRecordsValuesWithTheFilesDecimals) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const ChartSeries series = SeriesOf({"5-Jan-05,1.25,2,0.5,1.5,123456789,1.5"});
    // Each price uses the decimals passed in, while volume stays whole with the locale's group
    // separators.
    EXPECT_EQ(tessaly::ReadoutText(series.Bars()[0], 2).toStdString(),
              "2005-01-05  O 1.25  H 2.00  L 0.50  C 1.50  V 123,456,789");
    EXPECT_EQ(tessaly::ReadoutText(series.Bars()[0], 4).toStdString(),
              "2005-01-05  O 1.2500  H 2.0000  L 0.5000  C 1.5000  V 123,456,789");
}

TEST(ChartSeriesTest, DecimalsOfAStoredNumber) {
    struct Case {
        std::string_view field;
        int decimals;
    };
    // Counts the digits after the point and ignores surrounding spaces. An empty field and "7."
    // with no digits after the point both give 0.
    for (const Case& c : {Case{"245.3", 1}, Case{"251.02", 2}, Case{"12", 0}, Case{" 0.0001 ", 4},
                          Case{"", 0}, Case{"7.", 0}})
        EXPECT_EQ(tessaly::DecimalsOf(c.field), c.decimals) << c.field;
}

TEST(ChartPeriodTest, FirstBarOfEachPeriodCountsBackFromTheLastDate) {
    std::vector<std::string> lines;
    // Bars cover every day from 1-Dec-2019 to 31-Mar-2026. Each period counts back from that last
    // date: one month starts 1-Mar-2026, one year 1-Apr-2025, five years 1-Apr-2021, and All the
    // first bar.
    std::chrono::year_month_day date = std::chrono::year(2019) / 12 / 1;
    for (; date <= std::chrono::year(2026) / 3 / 31; date = tessaly::NextDay(date))
        lines.push_back(tessaly::StoredText(date) + ",1,1,1,1,0");
    const ChartSeries series = SeriesOf(lines);
    const auto firstDate = [&](tessaly::ChartPeriod period) {
        return tessaly::IsoText(series.Bars()[tessaly::FirstBarOfPeriod(series.Bars(), period)].date);
    };
    EXPECT_EQ(firstDate(tessaly::ChartPeriod::OneMonth), "2026-03-01");
    EXPECT_EQ(firstDate(tessaly::ChartPeriod::ThreeMonths), "2026-01-01");
    EXPECT_EQ(firstDate(tessaly::ChartPeriod::SixMonths), "2025-10-01");
    EXPECT_EQ(firstDate(tessaly::ChartPeriod::OneYear), "2025-04-01");
    EXPECT_EQ(firstDate(tessaly::ChartPeriod::FiveYears), "2021-04-01");
    EXPECT_EQ(firstDate(tessaly::ChartPeriod::All), "2019-12-01");
    // Every listed period's text reads back to the same period, and unknown text such as "2W"
    // gives none.
    for (tessaly::ChartPeriod period : tessaly::kChartPeriods)
        EXPECT_EQ(tessaly::ChartPeriodFromText(tessaly::ChartPeriodText(period)), period);
    EXPECT_EQ(tessaly::ChartPeriodFromText("2W"), std::nullopt);
}

} // namespace
