// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/mbf.h"

#include "core/metastock/littleendian.h"

#include <bit>
#include <cmath>

namespace tessaly::metastock {

// Keeps the 23-bit mantissa, moves the sign from bit 31 to bit 23 and adds 2 to the exponent. For
// example, 1.0f (exponent 127, mantissa 0) gives exponent byte 129, that is 0x81000000.
std::uint32_t IeeeToMbf(float value) {
    if (!std::isfinite(value) || value == 0.0f)
        return 0;
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = bits >> 31;
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    std::uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent == 0)
        return 0; // subnormal: below the smallest MBF value
    std::uint32_t mbfExponent = exponent + 2;
    // Only IEEE exponent 254 overflows the byte (254 + 2 = 256). Such a value becomes the largest
    // MBF value with its sign kept.
    if (mbfExponent > 0xFF) {
        mbfExponent = 0xFF;
        mantissa = 0x7FFFFF;
    }
    return mbfExponent << 24 | sign << 23 | mantissa;
}

// Subtracting 2 from exponent bytes 0 to 2 would leave no normal IEEE exponent, so those read as
// 0. For example, 0x81000000 gives exponent 127, that is 1.0f.
float MbfToIeee(std::uint32_t mbf) {
    const std::uint32_t exponent = mbf >> 24;
    if (exponent <= 2)
        return 0.0f;
    const std::uint32_t sign = (mbf >> 23) & 1;
    const std::uint32_t mantissa = mbf & 0x7FFFFF;
    return std::bit_cast<float>(sign << 31 | (exponent - 2) << 23 | mantissa);
}

void WriteMbf(std::uint8_t* out, float value) {
    WriteU32(out, IeeeToMbf(value));
}

// `out` must have room for 4 bytes per value.
void WriteMbfs(std::uint8_t* out, std::span<const float> values) {
    for (const float value : values) {
        WriteU32(out, IeeeToMbf(value));
        out += 4;
    }
}

float ReadMbf(const std::uint8_t* in) {
    return MbfToIeee(ReadU32(in));
}

// The float's bits are stored as they are, so NaN and infinities are written unchanged, unlike
// WriteMbf.
void WriteIeee(std::uint8_t* out, float value) {
    WriteU32(out, std::bit_cast<std::uint32_t>(value));
}

float ReadIeee(const std::uint8_t* in) {
    return std::bit_cast<float>(ReadU32(in));
}

} // namespace tessaly::metastock
