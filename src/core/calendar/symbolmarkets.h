// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/market.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

// The market of an exchange as the symbol database names it ("NYSE", "NASDAQ", "London Stock
// Exchange", "XETRA", "FOREX", ...); nothing for another name, such as "Index" or "ETF".
std::optional<Market> MarketOfExchange(std::string_view exchange);

// The markets of symbols by the exchanges a symbol database lists them under, asked before a
// symbol's form: a symbol the database lists on a known exchange has that exchange's market, any
// other the market MarketOfSymbol gives.
class SymbolMarkets {
public:
    SymbolMarkets() = default;
    // From pairs of symbol and exchange name; the first pair of a symbol counts.
    static SymbolMarkets FromExchanges(const std::vector<std::pair<std::string, std::string>>& exchanges);

    std::optional<Market> Of(std::string_view symbol) const;
    bool Empty() const { return markets_.empty(); }

private:
    std::map<std::string, Market, std::less<>> markets_;
};

} // namespace tessaly
