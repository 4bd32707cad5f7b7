// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/pricetext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tessaly {

namespace {

// The powers of ten a double holds exactly.
constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Values scaled by a power of ten stay below this: their integers are exact doubles, and fifteen
// digits tell apart every two decimals a double can tell apart.
constexpr double kScaledBelow = 1e15;

__extension__ using Wide = unsigned __int128;

// The same powers as integers, for the exact products and for counting digits.
constexpr std::array<std::uint64_t, 20> kWholePowersOfTen = {1,
                                                             10,
                                                             100,
                                                             1000,
                                                             10000,
                                                             100000,
                                                             1000000,
                                                             10000000,
                                                             100000000,
                                                             1000000000,
                                                             10000000000,
                                                             100000000000,
                                                             1000000000000,
                                                             10000000000000,
                                                             100000000000000,
                                                             1000000000000000,
                                                             10000000000000000,
                                                             100000000000000000,
                                                             1000000000000000000,
                                                             10000000000000000000U};

// The most decimals the writers take.
constexpr int kMostDecimals = 15;

// The two digits of each number below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The number of digits of `whole` (1 for 0): its bits tell the power of ten within one. An odd
// number has as many digits as the even one below it, powers of ten being even.
int DigitsOf(std::uint64_t whole) {
    const std::uint64_t odd = whole | 1;
    const int guess = (std::bit_width(odd) * 1233) >> 12;
    return guess + (odd >= kWholePowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// Writes `whole` with its last `decimals` digits after a point and at least one digit before it,
// backwards from the end, two digits at a time.
void WriteScaled(char*& out, std::uint64_t whole, int decimals) {
    const int integerDigits = std::max(1, DigitsOf(whole) - decimals);
    char* const end = out + integerDigits + decimals + (decimals > 0 ? 1 : 0);
    char* p = end;
    int digits = decimals + integerDigits;
    while (digits > 0) {
        if (digits == integerDigits && decimals > 0)
            *--p = '.';
        // Two digits at once, unless they would straddle the point or only one is left.
        if (digits >= 2 && digits != integerDigits + 1) {
            p -= 2;
            std::memcpy(p, &kDigitPairs[static_cast<std::size_t>(whole % 100) * 2], 2);
            whole /= 100;
            digits -= 2;
        } else {
            *--p = static_cast<char>('0' + whole % 10);
            whole /= 10;
            --digits;
        }
    }
    out = end;
}

} // namespace

bool WriteShortestPrice(char*& out, double value) {
    if (!(value > 0 && value < kScaledBelow))
        return false;
    // The fewest decimals whose nearest number reads back as the value give the shortest text; below
    // fifteen digits that number is the only one of its length that does, so it is the one
    // std::to_chars picks too.
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals) {
        const double power = kPowersOfTen[static_cast<std::size_t>(decimals)];
        const double scaled = value * power;
        if (!(scaled < kScaledBelow))
            return false;
        const auto whole = static_cast<std::uint64_t>(scaled);
        const std::uint64_t nearest = whole + (scaled - static_cast<double>(whole) >= 0.5 ? 1 : 0);
        if (static_cast<double>(nearest) / power == value) {
            WriteScaled(out, nearest, decimals);
            return true;
        }
    }
    return false;
}

bool WriteFixedPrice(char*& out, double value, int decimals) {
    if (!(value > 0 && value < kScaledBelow) || decimals < 0 || decimals > kMostDecimals)
        return false;
    // The value is its 53-bit mantissa over 2^shift, so its product with the power of ten is exact in
    // 128 bits, and only the shift rounds.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biasedExponent = static_cast<int>(bits >> 52);
    constexpr std::uint64_t kImplicitBit = std::uint64_t{1} << 52;
    const std::uint64_t mantissa = (bits & (kImplicitBit - 1)) | kImplicitBit;
    const int shift = 1075 - biasedExponent;
    if (biasedExponent == 0 || shift <= 0 || shift >= 116)
        return false;
    const Wide product = static_cast<Wide>(mantissa) * kWholePowersOfTen[static_cast<std::size_t>(decimals)];
    const Wide scaled = product >> shift;
    if (scaled >= kWholePowersOfTen[18])
        return false;
    auto whole = static_cast<std::uint64_t>(scaled);
    const Wide remainder = product - (scaled << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (whole & 1) != 0))
        ++whole;
    WriteScaled(out, whole, decimals);
    return true;
}

} // namespace tessaly
