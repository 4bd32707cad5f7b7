// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/symbollist.h"

#include "core/base/trim.h"

namespace tessaly {

SymbolList SplitSymbolList(std::string_view text) {
    const std::string_view list = TrimBlanks(text);
    SymbolList symbols;
    for (std::size_t start = 0;;) {
        const auto blank = list.find(' ', start);
        symbols.emplace_back(list.substr(start, blank == std::string_view::npos ? blank : blank - start));
        if (blank == std::string_view::npos)
            return symbols;
        start = blank + 1;
    }
}

} // namespace tessaly
