// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/chartscale.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

// A price's place on the axis; on a log axis a price at or below 0 (which stored data never holds)
// sits at the bottom.
double ChartScale::Axis(double price) const {
    return logarithmic ? std::log10(std::max(price, lowPrice)) : price;
}

double ChartScale::Y(double price) const {
    const double low = Axis(lowPrice);
    return pricePane.bottom() - (Axis(price) - low) / (Axis(highPrice) - low) * pricePane.height();
}

double ChartScale::Price(double y) const {
    const double low = Axis(lowPrice);
    const double value = low + (pricePane.bottom() - y) / pricePane.height() * (Axis(highPrice) - low);
    return logarithmic ? std::pow(10.0, value) : value;
}

double ChartScale::VolumeTop(double volume) const {
    return highVolume > 0 ? volumePane.bottom() - volume / highVolume * volumePane.height()
                          : volumePane.bottom();
}

} // namespace tessaly
