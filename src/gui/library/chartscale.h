// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>

#include <cstddef>

namespace tessaly {

// Where the bars, prices and volumes of the visible part of a price chart go on the screen. Bars
// are placed by position (bar i at i), prices on a linear or a logarithmic axis.
struct ChartScale {
    QRectF plot;
    QRectF pricePane;
    QRectF volumePane;
    // The bars to draw, as a half-open index range that reaches one bar beyond each edge.
    std::size_t first = 0;
    std::size_t last = 0;
    double lowPrice = 0;
    double highPrice = 1;
    // Prices go on a log10 axis; only ever set when lowPrice is above 0.
    bool logarithmic = false;
    double highVolume = 0;
    double pixelsPerBar = 1;
    double rangeFirst = 0;

    double X(double bar) const { return plot.left() + (bar - rangeFirst) * pixelsPerBar; }
    double Y(double price) const;
    double Price(double y) const;
    double VolumeTop(double volume) const;

private:
    double Axis(double price) const;
};

} // namespace tessaly
