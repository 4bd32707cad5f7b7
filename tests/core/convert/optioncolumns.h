// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/conversionoption.h"

#include <string_view>

namespace tessaly::test {

// Turns on exactly the columns named by letters (S P D O H L C V I) and turns the others off.
inline void SetColumns(ConversionOption& option, std::string_view letters) {
    const auto on = [&](char letter) { return letters.find(letter) != std::string_view::npos; };
    option.symbol = on('S');
    option.periodicity = on('P');
    option.date = on('D');
    option.open = on('O');
    option.high = on('H');
    option.low = on('L');
    option.close = on('C');
    option.volume = on('V');
    option.interest = on('I');
}

} // namespace tessaly::test
