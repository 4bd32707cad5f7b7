// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/library/chartseries.h"

namespace tessaly {

// A span of the chart's bar axis, in bar positions: bar i is centred on i, whatever its date, so
// weekends and holidays take no room (fractions allowed).
struct BarRange {
    double first = 0;
    double last = 0;
    double Span() const { return last - first; }
    bool operator==(const BarRange&) const = default;
};

// The bars a price chart shows and what the mouse does to them: the wheel zooms around the bar
// under the pointer, dragging pans, a double-click fits the whole series. The range never leaves
// the series and never gets narrower than a few bars.
class ChartViewport {
public:
    // Takes the number of bars of `series` and fits them.
    void SetSeries(const ChartSeries& series);
    void Fit() { range_ = fit_; }
    // factor below 1 zooms in, above 1 zooms out; `anchor` stays where it is on the screen.
    void Zoom(double factor, double anchor);
    // Moves the range by `bars` (positive: later dates).
    void Pan(double bars);
    // Pans just enough to bring bar position `bar` into view, with a bar's margin.
    void Reveal(double bar);
    // The range from bar `bar` to the last bar, widened to the narrowest view when shorter.
    BarRange RangeFrom(double bar) const;
    // Shows `range`, kept inside the series.
    void SetRange(BarRange range);

    BarRange Range() const { return range_; }
    double MinimumSpan() const { return minimumSpan_; }
    bool IsFitted() const { return range_ == fit_; }

    // Screen arithmetic over a plot `width` pixels wide starting at x 0.
    double BarToX(double bar, double width) const;
    double XToBar(double x, double width) const;

private:
    void Clamp();

    BarRange fit_{0, 1};
    BarRange range_{0, 1};
    double minimumSpan_ = 1;
};

} // namespace tessaly
