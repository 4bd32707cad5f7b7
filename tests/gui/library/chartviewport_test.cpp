// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "gui/library/chartviewport.h"

#include <gtest/gtest.h>

#include <string>

using tessaly::BarRange;
using tessaly::ChartSeries;
using tessaly::ChartViewport;

namespace {

// `count` daily bars from 3-Jan-05 on, weekends left out.
ChartSeries Daily(int count) {
    ChartSeries series;
    std::chrono::year_month_day date = std::chrono::year(2005) / 1 / 3;
    // row advances only when a record is added. continue still runs the date step, so weekends use
    // no row.
    for (int row = 0; row < count; date = tessaly::NextDay(date)) {
        if (tessaly::IsWeekend(date))
            continue;
        const std::string stored = tessaly::StoredText(date);
        // Fields are date, open, high, low, close and volume, with no seventh field.
        const std::string_view fields[] = {stored, "1", "2", "0.5", "1.5", "100"};
        series.AddRecord(row++, fields);
    }
    series.Finish();
    return series;
}

TEST(ChartViewportTest, FitsTheSeriesWithHalfABarEachSide) {
    const ChartSeries series = Daily(100);
    ChartViewport viewport;
    viewport.SetSeries(series);
    const BarRange range = viewport.Range();
    // The fit runs half a bar past the first and last bar, so 100 bars give -0.5 to 99.5.
    EXPECT_DOUBLE_EQ(range.first, -0.5);
    EXPECT_DOUBLE_EQ(range.last, 99.5);
    EXPECT_TRUE(viewport.IsFitted());
}

TEST(ChartViewportTest, ShortOrEmptySeriesGetTheNarrowestView) {
    ChartViewport viewport;
    viewport.SetSeries(Daily(1));
    // One bar is narrower than MinimumSpan, so the view widens to it, centred on bar 0. An empty
    // series still gets a positive span.
    EXPECT_DOUBLE_EQ(viewport.Range().Span(), viewport.MinimumSpan());
    EXPECT_DOUBLE_EQ((viewport.Range().first + viewport.Range().last) / 2, 0);
    viewport.SetSeries(ChartSeries());
    EXPECT_GT(viewport.Range().Span(), 0);
}

struct ZoomCase {
    const char* name;
    double factor;
    double anchorShare; // where the anchor day lies in the fitted range, 0 to 1
    double expectedSpanShare;
};

void PrintTo(const ZoomCase& c, std::ostream* out) {
    *out << c.name;
}

class ChartZoomTest : public testing::TestWithParam<ZoomCase> {};

TEST_P(ChartZoomTest, KeepsTheAnchorAndTheLimits) {
    const ChartSeries series = Daily(1000);
    ChartViewport viewport;
    viewport.SetSeries(series);
    const BarRange fit = viewport.Range();
    // Places the anchor at anchorShare of the way across the fitted range.
    const double anchor = fit.first + GetParam().anchorShare * fit.Span();
    viewport.Zoom(GetParam().factor, anchor);
    const BarRange range = viewport.Range();
    // The expected span is the share of the fit, raised to MinimumSpan where that is larger.
    // InStopsAtTenBars expects 0, so MinimumSpan alone decides that case.
    EXPECT_NEAR(range.Span(), std::max(GetParam().expectedSpanShare * fit.Span(), viewport.MinimumSpan()),
                1e-6);
    EXPECT_GE(range.first, fit.first - 1e-9);
    EXPECT_LE(range.last, fit.last + 1e-9);
    // The anchor's share is checked only when zooming in without hitting the minimum, since
    // elsewhere the limits decide the range.
    if (GetParam().factor < 1 && range.Span() > viewport.MinimumSpan()) {
        EXPECT_NEAR((anchor - range.first) / range.Span(), GetParam().anchorShare, 1e-9);
    }
}

// Zooming out by 4 stops at the fitted span, and a negative factor leaves the view as it was.
INSTANTIATE_TEST_SUITE_P(Cases, ChartZoomTest,
                         testing::Values(ZoomCase{"InAtMiddle", 0.5, 0.5, 0.5},
                                         ZoomCase{"InAtLeftEdge", 0.5, 0.0, 0.5},
                                         ZoomCase{"InNearRight", 0.25, 0.9, 0.25},
                                         ZoomCase{"OutStopsAtFit", 4.0, 0.3, 1.0},
                                         ZoomCase{"InStopsAtTenBars", 1e-6, 0.5, 0.0},
                                         ZoomCase{"BadFactorIgnored", -1.0, 0.5, 1.0}),
                         [](const testing::TestParamInfo<ZoomCase>& info) { return info.param.name; });

TEST(ChartViewportTest, PanStaysInsideTheSeriesAndFitRestores) {
    ChartViewport viewport;
    viewport.SetSeries(Daily(500));
    const BarRange fit = viewport.Range();
    viewport.Pan(100); // nothing to pan while everything is shown
    EXPECT_EQ(viewport.Range(), fit);
    // Zooms to a tenth of the fit, anchored at its left edge.
    viewport.Zoom(0.1, fit.first);
    const double span = viewport.Range().Span();
    viewport.Pan(30);
    EXPECT_DOUBLE_EQ(viewport.Range().first, fit.first + 30);
    // A pan far past the end stops with the last edge on the fit's, keeping the span.
    viewport.Pan(1e6);
    EXPECT_DOUBLE_EQ(viewport.Range().last, fit.last);
    EXPECT_NEAR(viewport.Range().Span(), span, 1e-6);
    viewport.Pan(-1e6);
    EXPECT_DOUBLE_EQ(viewport.Range().first, fit.first);
    // Panning back to the left edge does not count as fitted; only Fit restores that.
    EXPECT_FALSE(viewport.IsFitted());
    viewport.Fit();
    EXPECT_TRUE(viewport.IsFitted());
}

TEST(ChartViewportTest, RevealBringsADayIntoView) {
    const ChartSeries series = Daily(500);
    ChartViewport viewport;
    viewport.SetSeries(series);
    viewport.Zoom(0.1, viewport.Range().first);
    const double late = 400;
    // Revealing day 400 must show the whole bar, from 400 to 401.
    viewport.Reveal(late);
    EXPECT_LE(viewport.Range().first, late);
    EXPECT_GE(viewport.Range().last, late + 1);
    const BarRange shown = viewport.Range();
    viewport.Reveal(late - 5); // already visible: nothing moves
    EXPECT_EQ(viewport.Range(), shown);
}

TEST(ChartViewportTest, MapsBarsToPixelsAndBack) {
    ChartViewport viewport;
    viewport.SetSeries(Daily(100));
    const BarRange range = viewport.Range();
    // BarToX maps range.first to x 0 and range.last to the width. XToBar inverts it, so a
    // fractional bar survives the round trip.
    EXPECT_DOUBLE_EQ(viewport.BarToX(range.first, 800), 0);
    EXPECT_DOUBLE_EQ(viewport.BarToX(range.last, 800), 800);
    EXPECT_NEAR(viewport.XToBar(viewport.BarToX(range.first + 17.25, 800), 800), range.first + 17.25, 1e-9);
}

} // namespace
