// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/quotesource.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tessaly {

// The bars of an answer as records of a data file.

// The shortest text without an exponent that reads back as value: 1.1217, 0.00042, 50.
std::string PriceText(double value);

// Appends the record of a clean bar to block, without a line break before it; true when it was
// rescaled. A bar whose close and adjusted close differ is rescaled to adjusted prices, with two
// decimals or as many as the adjusted close carries.
bool AppendRecordOfBar(std::string& block, const Bar& bar);
// The same after `before` (a line break), setting `usualShape` when the record is a stored date and
// six plain decimals, as the record of a bar of the usual prices is: a line of that text always
// reads as a record.
bool AppendRecordOfBar(std::string& block, std::string_view before, const Bar& bar, bool& usualShape);

// The record of one bar as it is, without rescaling.
std::string RecordOf(const Bar& bar);

} // namespace tessaly
