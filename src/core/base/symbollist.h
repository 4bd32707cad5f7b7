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

// What keeps a text from being one symbol: a blank would make it two in any typed list, a line
// break or another control character would split a line of the report or of a script's output.
enum class SymbolFault { None, Blank, LineBreak, ControlCharacter };

// The first fault of the symbol; the empty symbol has none (it names the file ".csv" as before).
SymbolFault FaultOf(std::string_view symbol);

// "not a valid symbol: it holds a blank"; empty for None.
std::string FaultText(SymbolFault fault);

} // namespace tessaly
