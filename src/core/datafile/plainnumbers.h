// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/recordreader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessaly {

namespace plainnumbers_detail {

inline constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

} // namespace plainnumbers_detail

// Reads the plain decimal (-12.50) of at most 15 digits that starts at `p`, up to the first
// character that cannot continue it (or `end`), and moves `p` there; false when what it read is no
// such number. Its digits and the power of ten are exact doubles, so the one division rounds
// exactly as ReadDecimal's reading does. Inline, as the one-pass readers of records call it for
// every number; the caller judges the character it stopped at.
inline bool ScanPlainDecimal(const char*& p, const char* end, double& value) {
    constexpr std::ptrdiff_t kMostDigits = 15;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    // Wraps harmlessly past 19 digits: such a text is turned down below.
    std::uint64_t digitsValue = 0;
    const char* const first = p;
    for (; p < end && isDigit(*p); ++p)
        digitsValue = digitsValue * 10 + static_cast<std::uint64_t>(*p - '0');
    std::ptrdiff_t digits = p - first;
    std::ptrdiff_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        for (; p < end && isDigit(*p); ++p)
            digitsValue = digitsValue * 10 + static_cast<std::uint64_t>(*p - '0');
        fractionDigits = p - fraction;
        digits += fractionDigits;
    }
    if (digits == 0 || digits > kMostDigits)
        return false;
    value = static_cast<double>(digitsValue);
    if (fractionDigits > 0)
        value /= plainnumbers_detail::kPowersOfTen[static_cast<std::size_t>(fractionDigits)];
    if (negative)
        value = -value;
    return true;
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
