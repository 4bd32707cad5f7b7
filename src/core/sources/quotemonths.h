// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

namespace tessaly {

// The month names the quote service writes in its dates ("5-Jan-07", "Jan 5").
inline constexpr std::array<std::string_view, 12> kQuoteMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace tessaly
