// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/chartviewport.h"

#include <algorithm>

namespace tessaly {

namespace {
// The narrowest view shows this many bars.
constexpr double kMinimumBars = 10;
} // namespace

void ChartViewport::SetSeries(const ChartSeries& series) {
    // Bar positions run from -0.5 to n - 0.5. A series shorter than the minimum is centred in a
    // 10-bar window: 4 bars fit -0.5..3.5, whose middle is 1.5, and become -3.5..6.5.
    minimumSpan_ = kMinimumBars;
    // Half a bar of room on either side keeps the first and last candles whole.
    fit_ = {-0.5, static_cast<double>(series.Size()) - 0.5};
    if (fit_.Span() < minimumSpan_) {
        const double middle = (fit_.first + fit_.last) / 2;
        fit_ = {middle - minimumSpan_ / 2, middle + minimumSpan_ / 2};
    }
    range_ = fit_;
}

void ChartViewport::Zoom(double factor, double anchor) {
    if (!(factor > 0))
        return;
    // The new span stays between the narrowest view and the whole series. `share` is where the
    // anchor sits across the view, and it is kept, so the anchor stays at the same x. For example,
    // with a range of 0..100, anchor 25 and factor 0.5, the span becomes 50 and share 0.25, which
    // gives 12.5..62.5.
    const double span = std::clamp(range_.Span() * factor, minimumSpan_, fit_.Span());
    const double share = range_.Span() > 0 ? (anchor - range_.first) / range_.Span() : 0.5;
    range_.first = anchor - share * span;
    range_.last = range_.first + span;
    Clamp();
}

void ChartViewport::Pan(double bars) {
    range_.first += bars;
    range_.last += bars;
    Clamp();
}

void ChartViewport::Reveal(double bar) {
    // A margin of one bar is kept on the side being revealed.
    if (bar - 1 < range_.first)
        Pan(bar - 1 - range_.first);
    else if (bar + 1 > range_.last)
        Pan(bar + 1 - range_.last);
}

BarRange ChartViewport::RangeFrom(double bar) const {
    // Starts half a bar before `bar`, so its candle is drawn whole.
    BarRange range{std::max(fit_.first, bar - 0.5), fit_.last};
    if (range.Span() < minimumSpan_)
        range.first = std::max(fit_.first, fit_.last - minimumSpan_);
    return range;
}

void ChartViewport::SetRange(BarRange range) {
    range_ = range;
    Clamp();
}

// Keeps the span, capped at the whole series, and slides the range back inside the fit; the left
// edge wins when both edges are out.
void ChartViewport::Clamp() {
    const double span = std::min(range_.Span(), fit_.Span());
    if (range_.first < fit_.first)
        range_.first = fit_.first;
    if (range_.first + span > fit_.last)
        range_.first = fit_.last - span;
    range_.last = range_.first + span;
}

double ChartViewport::BarToX(double bar, double width) const {
    return (bar - range_.first) / range_.Span() * width;
}

double ChartViewport::XToBar(double x, double width) const {
    // With no width, every x maps to the first bar position.
    return width > 0 ? range_.first + x / width * range_.Span() : range_.first;
}

} // namespace tessaly
