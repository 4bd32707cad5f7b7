// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessaly {

// The numbers of a line of the most usual shape (a stored record, a line of a quote service's
// answer), read from masks of its characters sixteen bytes at a time, `p` being just past the date
// and its comma, eight bytes or more after the start of the line at `line`: five or six unsigned
// plain decimals (12.50) of at most eight characters each, separated by commas and followed by a
// line break (CR or LF) within 48 bytes, with at least 64 bytes to read before `end`. They go into
// `values` as ScanPlainDecimal reads them, `count` says how many there were and `p` is left at the
// line break. False, `p` untouched, for any other text, which the reading number by number then
// judges: a line turned down here may well be one it reads. A reader that has no use for the sixth
// number (the adjusted close) has it checked for its shape alone, its value left 0.
enum class SixthNumber { Read, ShapeOnly };
bool ReadUsualNumbers(const char* line, const char*& p, const char* end, double (&values)[6], int& count,
                      SixthNumber sixth = SixthNumber::Read);

} // namespace tessaly
