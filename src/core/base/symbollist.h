// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The securities a job works on, by symbol, in the order the user gave them.
using SymbolList = std::vector<std::string>;

// The symbols of a typed list: white space around it is removed, then every single blank ends a
// symbol (so two blanks in a row give an empty symbol, which the jobs skip and report).
SymbolList SplitSymbolList(std::string_view text);

} // namespace tessaly
