// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tessaly::cli {

// A value as one field of tab-separated output: a tab, line feed, carriage return or backslash
// becomes \t, \n, \r or \\, any other control byte \x and two lower-case hex digits ("\x1b"), so
// that a symbol, a name or a message holding them cannot split a row or a line. Other bytes, UTF-8
// included, stay as they are.
std::string TsvField(std::string_view value);

// The fields, each escaped, separated by tabs and ended by a line feed.
std::string TsvRow(std::initializer_list<std::string_view> fields);

} // namespace tessaly::cli
