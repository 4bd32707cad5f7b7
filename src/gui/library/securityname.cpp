// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/securityname.h"

#include <algorithm>
#include <cctype>

namespace tessaly {

namespace {

// Compares letter by letter with case ignored; the four-iterator std::equal returns false when the
// lengths differ, so "ab" matches "AB" but never "ABC".
bool SameSymbol(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string SecurityNameOf(const SymbolDatabase& database, std::string_view symbol,
                           const std::function<bool()>& cancelled) {
    const int types = static_cast<int>(database.Types().size());
    for (int type = 0; type < types; ++type) {
        const int groups = static_cast<int>(database.Groups(type).size());
        for (int group = 0; group < groups; ++group) {
            // The stop is checked once per group, before its entries are scanned, so a request
            // made during a group's scan is seen at the next group and then yields an empty name.
            if (cancelled())
                return {};
            for (const SymbolEntry& entry : database.Entries(type, group))
                if (SameSymbol(entry.symbol, symbol))
                    return entry.name;
        }
    }
    return {};
}

} // namespace tessaly
