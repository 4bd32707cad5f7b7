// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/recordreader.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessaly {

namespace plainnumbers_detail {

inline constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The digits and the place of the point of a plain decimal, its sign left out.
struct DecimalDigits {
    std::uint64_t value = 0;
    std::ptrdiff_t digits = 0;
    std::ptrdiff_t fractionDigits = 0;
};

// The digits (and one point) from `p` one character at a time, up to the first that cannot continue
// them, where `p` is left. Wraps harmlessly past 19 digits: such a number is turned down anyway.
inline DecimalDigits ScanDigits(const char*& p, const char* end) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    DecimalDigits read;
    const char* const first = p;
    for (; p < end && isDigit(*p); ++p)
        read.value = read.value * 10 + static_cast<std::uint64_t>(*p - '0');
    read.digits = p - first;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        for (; p < end && isDigit(*p); ++p)
            read.value = read.value * 10 + static_cast<std::uint64_t>(*p - '0');
        read.fractionDigits = p - fraction;
        read.digits += read.fractionDigits;
    }
    return read;
}

// The same for the usual short number, eight bytes at once: digits with at most one point, seven
// characters at most, with eight bytes to read from `p`. False (and `p` untouched) for any other,
// which ScanDigits then reads. Bytes are told apart exactly: no carry runs into an earlier byte.
inline bool ScanShortDigits(const char*& p, const char* end, DecimalDigits& read) {
    if constexpr (std::endian::native != std::endian::little)
        return false;
    constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    if (end - p < 8)
        return false;
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    // The high bit of each byte that is at least `least`: right for every byte before the first
    // that is 0x80 or more, whose carry runs only into later bytes.
    const auto atLeast = [word](unsigned char least) {
        return (word + kEveryByte * (0x80U - least)) & kHighBits;
    };
    const std::uint64_t digits = atLeast('0') & ~atLeast('9' + 1);
    const std::uint64_t notPoint = word ^ (kEveryByte * '.');
    const std::uint64_t points = ~(((notPoint & kLow7) + kLow7) | notPoint | kLow7);
    const std::uint64_t others = ~(digits | points) & kHighBits;
    if (others == 0)
        return false; // eight characters or more
    const int length = std::countr_zero(others) / 8;
    const std::uint64_t inNumber = (std::uint64_t{1} << (8 * length)) - 1;
    const std::uint64_t pointsIn = points & inNumber;
    if ((pointsIn & (pointsIn - 1)) != 0)
        return false; // a second point ends the number; the characters read it
    std::uint64_t bytes = word & inNumber;
    int count = length;
    read.fractionDigits = 0;
    if (pointsIn != 0) {
        // The point taken out, the digits after it moved down one byte.
        const int point = std::countr_zero(pointsIn) / 8;
        const std::uint64_t before = (std::uint64_t{1} << (8 * point)) - 1;
        bytes = (bytes & before) | ((bytes >> 8) & ~before);
        --count;
        read.fractionDigits = length - 1 - point;
    }
    read.digits = count;
    if (count > 0) {
        // Digit values, the first the most significant, behind leading zeros: eight digits at once.
        bytes = (bytes - kEveryByte * '0') & ((std::uint64_t{1} << (8 * count)) - 1);
        bytes <<= 8 * (8 - count);
        bytes = (bytes * 10) + (bytes >> 8);
        constexpr std::uint64_t kPairs = 0x000000FF000000FFULL;
        bytes = (((bytes & kPairs) * (100 + (1000000ULL << 32))) +
                 (((bytes >> 16) & kPairs) * (1 + (10000ULL << 32)))) >>
                32;
        read.value = static_cast<std::uint32_t>(bytes);
    } else {
        read.value = 0;
    }
    p += length;
    return true;
}

} // namespace plainnumbers_detail

// Reads the plain decimal (-12.50) of at most 15 digits that starts at `p`, up to the first
// character that cannot continue it (or `end`), and moves `p` there; false when what it read is no
// such number. Its digits and the power of ten are exact doubles, so the one division rounds
// exactly as ReadDecimal's reading does. Inline, as the one-pass readers of records call it for
// every number; the caller judges the character it stopped at.
inline bool ScanPlainDecimal(const char*& p, const char* end, double& value) {
    constexpr std::ptrdiff_t kMostDigits = 15;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    plainnumbers_detail::DecimalDigits read;
    if (!plainnumbers_detail::ScanShortDigits(p, end, read))
        read = plainnumbers_detail::ScanDigits(p, end);
    if (read.digits == 0 || read.digits > kMostDigits)
        return false;
    value = static_cast<double>(read.value);
    if (read.fractionDigits > 0)
        value /= plainnumbers_detail::kPowersOfTen[static_cast<std::size_t>(read.fractionDigits)];
    if (negative)
        value = -value;
    return true;
}

// Moves `p` past the number ScanPlainDecimal reads there, as that does, without working out its
// value; false when it reads none. For a number whose shape matters but whose value does not.
inline bool SkipPlainDecimal(const char*& p, const char* end) {
    constexpr std::ptrdiff_t kMostDigits = 15;
    p += p < end && *p == '-' ? 1 : 0;
    plainnumbers_detail::DecimalDigits read;
    if (!plainnumbers_detail::ScanShortDigits(p, end, read))
        read = plainnumbers_detail::ScanDigits(p, end);
    return read.digits != 0 && read.digits <= kMostDigits;
}

// The same for a number that ends at `end` or a comma: false for one followed by anything else.
inline bool ReadPlainDecimal(const char*& p, const char* end, double& value) {
    return ScanPlainDecimal(p, end, value) && (p == end || *p == ',');
}

// The numbers of a record line of the usual shape, `text` being what follows the date and its
// comma: five or six plain decimals (-12.50, at most 32 characters each) separated by commas. They
// go into `record.fields` after the `record.count` fields there already, which `record.count` then
// counts too; false for text of any other shape, `record` then in no particular state.
bool SplitPlainNumbers(std::string_view text, RecordLine& record);
// The same reading one character at a time: what SplitPlainNumbers does for text too short or too
// long to be read eight bytes at a time, and what it must agree with.
bool SplitPlainNumbersByCharacters(std::string_view text, RecordLine& record);

} // namespace tessaly
