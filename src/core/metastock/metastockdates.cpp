// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/metastockdates.h"

#include <cmath>

namespace tessaly::metastock {

namespace {

// Saturates a 64-bit value to the int32 range rather than letting the narrowing cast wrap.
std::int32_t Clamp(std::int64_t value) {
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::int32_t ShortDate(std::int64_t date) {
    // For example, 20240115 becomes 1240115, while 1240115 passes through unchanged.
    return Clamp(date >= 10000000 ? date - 19000000 : date);
}

std::int32_t LongDate(std::int64_t date) {
    // For example, 1240115 becomes 20240115.
    return Clamp(date <= 10000000 ? date + 19000000 : date);
}

std::int32_t DateFromFloat(float value) {
    // ±2^31 bounds the int32 range; NaN, infinities and anything outside would make the cast
    // undefined, so they map to 0.
    if (!std::isfinite(value) || value >= 2147483648.0f || value <= -2147483648.0f)
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace tessaly::metastock
