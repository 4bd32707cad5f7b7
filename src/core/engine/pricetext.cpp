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

// The most decimals whose power of five times a double's mantissa fits a word, and those powers.
constexpr int kMostWordDecimals = 4;
constexpr std::array<std::uint64_t, 5> kPowersOfFive = {1, 5, 25, 125, 625};

constexpr std::uint64_t kImplicitBit = std::uint64_t{1} << 52;

// The number of digits of `whole` (1 for 0): its bits tell the power of ten within one. An odd
// number has as many digits as the even one below it, powers of ten being even.
int DigitsOf(std::uint64_t whole) {
    const std::uint64_t odd = whole | 1;
    const int guess = (std::bit_width(odd) * 1233) >> 12;
    return guess + (odd >= kWholePowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// The eight decimal digits of a number below 10^8 as characters, the first in the lowest byte, with
// zeros in front: both halves of four digits are split into pairs and the pairs into digits at
// once, by multiplications that divide exactly in this range. Inlined, as the writers call it for
// every price.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint64_t whole) {
    constexpr std::uint64_t kLowSevenBits = (0x7FULL << 32) | 0x7FULL;
    constexpr std::uint64_t kLowFourBits = (0xFULL << 48) | (0xFULL << 32) | (0xFULL << 16) | 0xFULL;
    const std::uint64_t halves = (whole / 10000) | ((whole % 10000) << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & kLowSevenBits; // a half / 100
    const std::uint64_t pairs = ((halves - 100 * hundreds) << 16) + hundreds;
    std::uint64_t tens = ((pairs * 103) >> 10) & kLowFourBits; // a pair / 10
    tens += (pairs - 10 * tens) << 8;
    return tens | 0x3030303030303030ULL;
}

// WriteScaled for a number of more than eight digits.
void WriteLongScaled(char*& out, std::uint64_t whole, int integerDigits, int decimals) {
    const int digits = integerDigits + decimals;
    if (digits <= 16) {
        // The first digits and the last eight as two words, one after the other.
        constexpr std::uint64_t kEightDigits = 100'000'000;
        const int firstDigits = digits - 8;
        const std::uint64_t first = EightDigits(whole / kEightDigits) >> (8 * (8 - firstDigits));
        const std::uint64_t last = EightDigits(whole % kEightDigits);
        char text[16];
        std::memcpy(text, &first, sizeof first);
        std::memcpy(text + firstDigits, &last, sizeof last);
        std::memcpy(out, text, static_cast<std::size_t>(integerDigits));
        out += integerDigits;
        if (decimals > 0) {
            *out++ = '.';
            std::memcpy(out, text + integerDigits, static_cast<std::size_t>(decimals));
            out += decimals;
        }
        return;
    }
    // Up to 18 digits, from the exact products of halves.
    char* const end = out + digits + (decimals > 0 ? 1 : 0);
    char* p = end;
    for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    }
    if (decimals > 0)
        *--p = '.';
    for (int i = 0; i < integerDigits; ++i) {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    }
    out = end;
}

// Writes `whole` with its last `decimals` digits after a point and at least one digit before it.
// Inlined, as nearly every price has eight digits or fewer: their writing needs no call.
[[gnu::always_inline]] inline void WriteScaled(char*& out, std::uint64_t whole, int decimals) {
    const int integerDigits = std::max(1, DigitsOf(whole) - decimals);
    const int digits = integerDigits + decimals;
    if (digits > 8) {
        WriteLongScaled(out, whole, integerDigits, decimals);
        return;
    }
    // The digits as one word, stored whole: the characters past the number are written over by
    // whatever comes next.
    const std::uint64_t word = EightDigits(whole) >> (8 * (8 - digits));
    std::memcpy(out, &word, sizeof word);
    out += integerDigits;
    if (decimals > 0) {
        const std::uint64_t fraction = word >> (8 * integerDigits);
        *out++ = '.';
        std::memcpy(out, &fraction, sizeof fraction);
        out += decimals;
    }
}

} // namespace

void WriteWholeNumber(char*& out, std::uint64_t whole) {
    WriteScaled(out, whole, 0);
}

bool WriteShortestPrice(char*& out, double value) {
    if (!(value > 0 && value < kScaledBelow))
        return false;
    // The fewest decimals whose nearest number reads back as the value give the shortest text; below
    // fifteen digits that number is the only one of its length that does, so it is the one
    // std::to_chars picks too. Most prices have two decimals at most, and scaled below 10^15 the step
    // of two decimals exceeds the gap between two doubles: at most one number of two decimals reads
    // back as the value. If one does, its trailing zeros tell whether fewer decimals do; if none
    // does, none with fewer decimals does either.
    constexpr int kUsualDecimals = 2;
    const double usual = value * kPowersOfTen[kUsualDecimals];
    if (usual < kScaledBelow) {
        const auto whole = static_cast<std::uint64_t>(usual);
        std::uint64_t nearest = whole + (usual - static_cast<double>(whole) >= 0.5 ? 1 : 0);
        if (static_cast<double>(nearest) / kPowersOfTen[kUsualDecimals] == value) {
            int decimals = kUsualDecimals;
            if (nearest % 100 == 0) {
                nearest /= 100;
                decimals = 0;
            } else if (nearest % 10 == 0) {
                nearest /= 10;
                decimals = 1;
            }
            WriteScaled(out, nearest, decimals);
            return true;
        }
    }
    for (int decimals = usual < kScaledBelow ? kUsualDecimals + 1 : 0; decimals <= kMostDecimals;
         ++decimals) {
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

namespace {

// WriteFixedPrice from the exact product of the value and the power of ten, for a product that is a
// half or too large for the quick way: the value is its 53-bit mantissa over 2^shift, so the product
// is exact in 128 bits, and only the shift rounds.
bool WriteExactly(char*& out, double value, int decimals) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biasedExponent = static_cast<int>(bits >> 52);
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

// WriteFixedPrice, inlined into the writers of several prices.
[[gnu::always_inline]] inline bool FixedPrice(char*& out, double value, int decimals) {
    if (!(value > 0 && value < kScaledBelow) || decimals < 0 || decimals > kMostDecimals)
        return false;
    // The product in a double is the exact one rounded, and a whole number and a half lie on the
    // grid of doubles here: a product on one side of a half stays on that side or falls on the half,
    // so only a product that is a half needs the exact one.
    const double scaledDouble = value * kPowersOfTen[static_cast<std::size_t>(decimals)];
    if (!(scaledDouble < kScaledBelow))
        return WriteExactly(out, value, decimals);
    const auto whole = static_cast<std::uint64_t>(scaledDouble);
    const double fraction = scaledDouble - static_cast<double>(whole); // exact
    // With four decimals at most, the value's 53-bit mantissa times 5^decimals fits a word: the
    // product is that over a power of two, and a half is told from it without a branch, since
    // halves are common (a history halved by a split).
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int shift = 1075 - static_cast<int>(bits >> 52) - decimals;
    if (decimals <= kMostWordDecimals && shift >= 1 && shift < 64) {
        const std::uint64_t exact =
            ((bits & (kImplicitBit - 1)) | kImplicitBit) * kPowersOfFive[static_cast<std::size_t>(decimals)];
        // The half as a multiple of the same power of two; below 2^64 as the product is.
        const std::uint64_t half = (2 * whole + 1) << (shift - 1);
        const bool up = (fraction > 0.5) |
                        ((fraction == 0.5) & ((exact > half) | ((exact == half) & ((whole & 1) != 0))));
        WriteScaled(out, whole + (up ? 1 : 0), decimals);
        return true;
    }
    if (fraction != 0.5) {
        WriteScaled(out, whole + (fraction > 0.5 ? 1 : 0), decimals);
        return true;
    }
    return WriteExactly(out, value, decimals);
}

} // namespace

bool WriteFixedPrice(char*& out, double value, int decimals) {
    return FixedPrice(out, value, decimals);
}

bool WriteFixedPrices(char*& out, std::span<const double> values, int decimals) {
    for (const double value : values) {
        *out++ = ',';
        if (!FixedPrice(out, value, decimals))
            return false;
    }
    return true;
}

} // namespace tessaly
