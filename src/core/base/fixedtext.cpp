// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/fixedtext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace tessaly {

namespace {

__extension__ using Wide = unsigned __int128;

constexpr int kMostDecimals = 9;
constexpr double kBelow = 1e9;

std::uint64_t PowerOfTen(int exponent) {
    std::uint64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// value * 10^decimals rounded half to even, from the exact binary value: a double is an integer
// mantissa times a power of two, so the product is exact in 128 bits and only the shift rounds.
std::uint64_t ScaledAndRounded(double value, int decimals, int& shift) {
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    shift = 53 - exponent;
    if (shift <= 0 || shift >= 120)
        return 0;
    const Wide scaled = static_cast<Wide>(mantissa) * PowerOfTen(decimals);
    auto whole = static_cast<std::uint64_t>(scaled >> shift);
    const Wide remainder = scaled - (static_cast<Wide>(whole) << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (whole & 1) != 0))
        ++whole;
    return whole;
}

} // namespace

std::to_chars_result FixedChars(char* first, char* last, double value, int decimals) {
    const auto general = [&] {
        return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    };
    if (!(value > 0 && value < kBelow) || decimals < 0 || decimals > kMostDecimals)
        return general();
    int shift = 0;
    const std::uint64_t whole = ScaledAndRounded(value, decimals, shift);
    if (shift <= 0 || shift >= 120)
        return general();
    // The digits, with zeros in front so that there is one before the point.
    char digits[40];
    std::memset(digits, '0', sizeof digits);
    char* const number = digits + kMostDecimals + 1;
    const auto size = static_cast<int>(std::to_chars(number, digits + sizeof digits, whole).ptr - number);
    const int total = std::max(size, decimals + 1);
    const char* const start = number + size - total;
    const int integerDigits = total - decimals;
    if (last - first < total + (decimals > 0 ? 1 : 0))
        return {last, std::errc::value_too_large};
    char* out = std::copy(start, start + integerDigits, first);
    if (decimals > 0) {
        *out++ = '.';
        out = std::copy(start + integerDigits, start + total, out);
    }
    return {out, std::errc()};
}

} // namespace tessaly
