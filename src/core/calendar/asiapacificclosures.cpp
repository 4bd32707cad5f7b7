// SPDX-License-Identifier: GPL-3.0-or-later
// The Australian Securities Exchange; Tokyo and Hong Kong have files of their own.
#include "core/calendar/closures.h"

namespace tessaly {

using namespace std::chrono;

void AddAsiaPacificClosures(Market market, Closures& c) {
    if (market == Market::Tokyo) {
        AddJapaneseClosures(c);
        return;
    }
    if (market == Market::HongKong) {
        AddHongKongClosures(c);
        return;
    }
    if (market != Market::Australia)
        return;
    c.AddOrNextOpenWeekday(1, 1);
    c.AddOrNextOpenWeekday(1, 26);
    c.AddEaster(-2);
    c.AddEaster(1);
    c.Add(4, 25);
    c.AddNth(6, Monday, 2);
    c.AddOrNextOpenWeekday(12, 25);
    c.AddOrNextOpenWeekday(12, 26);
    if (c.YearNumber() == 2022)
        c.Add(9, 22); // a national day of mourning
}

} // namespace tessaly
