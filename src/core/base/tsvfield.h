// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// A value as one field of tab-separated text (the report files, the health journal, the command
// line's output): a tab, line feed, carriage return or backslash becomes \t, \n, \r or \\, any other
// control byte \x and two lower-case hex digits ("\x1b"), so that a symbol, a name or a message
// holding them cannot split a row or a line. Other bytes, UTF-8 included, stay as they are.
std::string EscapeTsvField(std::string_view value);
// The value of a field EscapeTsvField wrote; a backslash before any other character stands for it.
std::string UnescapeTsvField(std::string_view field);

} // namespace tessaly
