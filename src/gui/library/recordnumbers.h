// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/library/chartseries.h"

#include <QString>

#include <string_view>

namespace tessaly {

// The digits after the decimal point of a stored number ("245.30" has 2, "12" none).
int DecimalsOf(std::string_view field);
// A price as the window shows it: in the locale's way, with `decimals` decimals ("1,245.30").
QString PriceText(double value, int decimals);
// A volume in the locale's way, its thousands grouped ("1,234,500"); a fraction keeps its decimals.
QString VolumeText(double value);
// What the chart's readout shows of a bar, each price with `decimals` decimals:
// "5-Jan-05  O 1.25  H 2.00  L 0.50  C 1.50  V 123,456".
QString ReadoutText(const PriceBar& bar, int decimals);

} // namespace tessaly
