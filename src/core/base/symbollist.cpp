// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/symbollist.h"

#include "core/base/trim.h"

namespace tessaly {

// Splits on the space character only, not on tabs inside the list: "AAPL  MSFT" gives "AAPL", "",
// "MSFT", and an empty or all-blank text gives one empty symbol.
SymbolList SplitSymbolList(std::string_view text) {
    const std::string_view list = TrimBlanks(text);
    SymbolList symbols;
    for (std::size_t start = 0;;) {
        const auto blank = list.find(' ', start);
        // When no blank is left, npos is passed as the count, so substr takes the rest of the list
        // as the last symbol.
        symbols.emplace_back(list.substr(start, blank == std::string_view::npos ? blank : blank - start));
        if (blank == std::string_view::npos)
            return symbols;
        start = blank + 1;
    }
}

namespace {

SymbolFault FaultOf(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Blank and the two line breaks are tested before the general control range, which also holds
    // them, so each gets its own fault. A tab reads as ControlCharacter, and bytes from 0x80 up
    // read as None.
    if (c == ' ')
        return SymbolFault::Blank;
    if (c == '\n' || c == '\r')
        return SymbolFault::LineBreak;
    if (byte < 0x20 || byte == 0x7f)
        return SymbolFault::ControlCharacter;
    return SymbolFault::None;
}

} // namespace

SymbolFault FaultOf(std::string_view symbol) {
    for (const char c : symbol) {
        // The fault of the first bad character is returned, whichever kind it is.
        if (const SymbolFault fault = FaultOf(c); fault != SymbolFault::None)
            return fault;
    }
    return SymbolFault::None;
}

std::string FaultText(SymbolFault fault) {
    switch (fault) {
    case SymbolFault::Blank:
        return "not a valid symbol: it holds a blank";
    case SymbolFault::LineBreak:
        return "not a valid symbol: it holds a line break";
    case SymbolFault::ControlCharacter:
        return "not a valid symbol: it holds a control character";
    case SymbolFault::None:
        break;
    }
    return {};
}

} // namespace tessaly
