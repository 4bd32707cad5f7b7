// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/symbolmarkets.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tessaly {

namespace {

using Pair = std::pair<std::string_view, Market>;

// Exchange names compared whole and without regard to case, so "Nasdaq" is the US market while
// "Nasdaq Helsinki" matches only its own entry.
constexpr std::array kExchanges = {
    Pair{"NYSE", Market::Us},
    Pair{"NASDAQ", Market::Us},
    Pair{"NYSE American", Market::Us},
    Pair{"London Stock Exchange", Market::London},
    Pair{"XETRA", Market::Xetra},
    Pair{"Euronext Paris", Market::Paris},
    Pair{"Euronext Amsterdam", Market::Amsterdam},
    Pair{"Euronext Brussels", Market::Brussels},
    Pair{"Tokyo Stock Exchange", Market::Tokyo},
    Pair{"Hong Kong Stock Exchange", Market::HongKong},
    Pair{"Toronto Stock Exchange", Market::Toronto},
    Pair{"Australian Securities Exchange", Market::Australia},
    Pair{"SIX Swiss Exchange", Market::Swiss},
    Pair{"Borsa Italiana", Market::Milan},
    Pair{"Bolsa de Madrid", Market::Madrid},
    Pair{"Oslo Bors", Market::Oslo},
    Pair{"Nasdaq Helsinki", Market::Helsinki},
    Pair{"Nasdaq Stockholm", Market::Stockholm},
    Pair{"FOREX", Market::Currency},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

} // namespace

// A linear scan; the first matching name gives the market.
std::optional<Market> MarketOfExchange(std::string_view exchange) {
    for (const auto& [name, market] : kExchanges)
        if (SameIgnoringCase(name, exchange))
            return market;
    return std::nullopt;
}

SymbolMarkets
SymbolMarkets::FromExchanges(const std::vector<std::pair<std::string, std::string>>& exchanges) {
    // Pairs on an unknown exchange are left out, so those symbols fall back to their form in Of();
    // emplace keeps a key already there, which makes the first pair of a symbol count.
    SymbolMarkets markets;
    for (const auto& [symbol, exchange] : exchanges)
        if (const auto market = MarketOfExchange(exchange))
            markets.markets_.emplace(symbol, *market);
    return markets;
}

std::optional<Market> SymbolMarkets::Of(std::string_view symbol) const {
    // std::less<> lets find take the string_view without building a std::string; a listed symbol's
    // exchange overrides its form, so "ABC.L" listed under "NYSE" is US.
    if (const auto found = markets_.find(symbol); found != markets_.end())
        return found->second;
    return MarketOfSymbol(symbol);
}

} // namespace tessaly
