// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>

namespace tessaly {

// `value` with `decimals` digits after the point, exactly as std::to_chars with
// std::chars_format::fixed writes it (rounded half to even from the exact binary value), but
// without its general arbitrary-precision path for the prices a download rescales by the thousand:
// positive numbers below a billion with at most nine decimals. Others go to std::to_chars.
std::to_chars_result FixedChars(char* first, char* last, double value, int decimals);

} // namespace tessaly
