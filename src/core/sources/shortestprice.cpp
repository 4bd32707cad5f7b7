// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/shortestprice.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace tessaly {

double FromFloatPrice(double value) {
    // NaN, infinities and magnitudes a float cannot hold are returned unchanged, because the
    // narrowing cast would not keep them.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return value;
    std::array<char, 64> text{};
    // to_chars on a float writes the shortest text that reads back as that float; parsing that
    // text as a double gives the double nearest it.
    const auto written = std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value));
    if (written.ec != std::errc())
        return value;
    double shortest = value;
    // If parsing fails, `shortest` keeps `value`.
    std::from_chars(text.data(), written.ptr, shortest);
    return shortest;
}

} // namespace tessaly
