// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace tessaly {

// The prices of a record written straight into a buffer, for prices of the usual size: positive and
// below 10^15. Each writes exactly what std::to_chars writes for the value and moves `out` past it;
// for any other value it writes nothing and returns false, leaving the value to std::to_chars.
// `out` needs room for 24 characters, which may be written over past the text.

// The shortest text without an exponent that reads back as `value` (std::chars_format::fixed
// without a precision): 1.1217, 0.00042, 50. Values that need more than fifteen digits are left to
// std::to_chars.
bool WriteShortestPrice(char*& out, double value);

// `value` with `decimals` (0 to 15) digits after the point, rounded half to even from its exact
// binary value (std::chars_format::fixed with a precision).
bool WriteFixedPrice(char*& out, double value, int decimals);

// The prices `values`, each after a comma, with `decimals` digits as WriteFixedPrice writes them;
// false, having written part of them at most, when WriteFixedPrice would leave one to std::to_chars.
bool WriteFixedPrices(char*& out, std::span<const double> values, int decimals);

// A whole number as std::to_chars writes it, for a volume.
void WriteWholeNumber(char*& out, std::uint64_t whole);

} // namespace tessaly
