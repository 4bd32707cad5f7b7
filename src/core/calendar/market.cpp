// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/market.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tessaly {

namespace {

using Pair = std::pair<std::string_view, Market>;

// Exchange suffixes, the text after a symbol's last dot, compared without regard to case; several
// suffixes share a market ("DE" and "F" are both Xetra).
constexpr std::array kSuffixes = {
    Pair{"L", Market::London},  Pair{"DE", Market::Xetra},     Pair{"F", Market::Xetra},
    Pair{"PA", Market::Paris},  Pair{"AS", Market::Amsterdam}, Pair{"BR", Market::Brussels},
    Pair{"T", Market::Tokyo},   Pair{"HK", Market::HongKong},  Pair{"TO", Market::Toronto},
    Pair{"V", Market::Toronto}, Pair{"AX", Market::Australia}, Pair{"SW", Market::Swiss},
    Pair{"VX", Market::Swiss},  Pair{"MI", Market::Milan},     Pair{"MC", Market::Madrid},
    Pair{"OL", Market::Oslo},   Pair{"HE", Market::Helsinki},  Pair{"ST", Market::Stockholm},
};

// Whole symbols, asked before any suffix: "FTSEMIB.MI" is found here as Milan before its dot is
// looked at, and "^STOXX50E" gives Paris.
constexpr std::array kIndices = {
    Pair{"^GSPC", Market::Us},         Pair{"^DJI", Market::Us},         Pair{"^IXIC", Market::Us},
    Pair{"^NDX", Market::Us},          Pair{"^RUT", Market::Us},         Pair{"^NYA", Market::Us},
    Pair{"^XAX", Market::Us},          Pair{"^DJT", Market::Us},         Pair{"^DJU", Market::Us},
    Pair{"^SOX", Market::Us},          Pair{"^OEX", Market::Us},         Pair{"^MID", Market::Us},
    Pair{"^VIX", Market::Us},          Pair{"^FTSE", Market::London},    Pair{"^FTMC", Market::London},
    Pair{"^GDAXI", Market::Xetra},     Pair{"^MDAXI", Market::Xetra},    Pair{"^TECDAX", Market::Xetra},
    Pair{"^FCHI", Market::Paris},      Pair{"^AEX", Market::Amsterdam},  Pair{"^BFX", Market::Brussels},
    Pair{"^N225", Market::Tokyo},      Pair{"^HSI", Market::HongKong},   Pair{"^GSPTSE", Market::Toronto},
    Pair{"^AXJO", Market::Australia},  Pair{"^AORD", Market::Australia}, Pair{"^SSMI", Market::Swiss},
    Pair{"FTSEMIB.MI", Market::Milan}, Pair{"^IBEX", Market::Madrid},    Pair{"^OSEAX", Market::Oslo},
    Pair{"^OMXH25", Market::Helsinki}, Pair{"^OMX", Market::Stockholm},  Pair{"^STOXX50E", Market::Paris},
};

// Equal only at equal lengths, since std::equal is given both ends; each char reaches std::toupper
// as unsigned char, as a negative char value may not be passed to it.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

// The first entry whose text matches `key`, by a linear scan; nothing when none does.
std::optional<Market> Find(const auto& table, std::string_view key) {
    for (const auto& [text, market] : table)
        if (SameIgnoringCase(text, key))
            return market;
    return std::nullopt;
}

} // namespace

std::string_view MarketName(Market market) {
    static constexpr std::array<std::string_view, 17> kNames = {
        "NYSE/Nasdaq", "London",    "Xetra",    "Euronext Paris", "Euronext Amsterdam", "Euronext Brussels",
        "Tokyo",       "Hong Kong", "Toronto",  "Australia",      "SIX Swiss",          "Borsa Italiana",
        "Madrid",      "Oslo",      "Helsinki", "Stockholm",      "Currencies",
    };
    // The array follows the enum's order with one name per enumerator, so Market::Currency (value
    // 16) gives "Currencies"; a new market needs its name at the same place.
    return kNames[static_cast<std::size_t>(market)];
}

std::optional<Market> MarketOfSymbol(std::string_view symbol) {
    if (symbol.empty())
        return std::nullopt;
    if (const auto index = Find(kIndices, symbol))
        return index;
    // A caret symbol the index table does not list has no known calendar, whatever it ends with.
    if (symbol.front() == '^')
        return std::nullopt;
    // Longer than two characters, so "=X" alone is no pair; "EURUSD=x" matches as well.
    if (symbol.size() > 2 && SameIgnoringCase(symbol.substr(symbol.size() - 2), "=X"))
        return Market::Currency;
    const std::size_t dot = symbol.rfind('.');
    if (dot == std::string_view::npos)
        return symbol.find('=') == std::string_view::npos ? std::optional(Market::Us) : std::nullopt;
    const std::string_view suffix = symbol.substr(dot + 1);
    // The suffix after the last dot, so "X.Y.L" is looked up as "L"; the table is asked before the
    // share-class rule, so a one-letter suffix it lists wins: "X.T" is Tokyo.
    if (const auto market = Find(kSuffixes, suffix))
        return market;
    // BRK.A, BF.B: a share class of an American company.
    if (suffix.size() == 1 && std::isalpha(static_cast<unsigned char>(suffix[0])))
        return Market::Us;
    // Anything else, such as a digit suffix or the empty suffix after a trailing dot, has no
    // market.
    return std::nullopt;
}

} // namespace tessaly
