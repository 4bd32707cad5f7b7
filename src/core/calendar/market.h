// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace tessaly {

// The markets whose trading days Tessaly knows: the exchanges of the symbol database (NYSE, Nasdaq
// and NYSE American share the US calendar) and the currency market.
enum class Market {
    Us,
    London,
    Xetra,
    Paris,
    Amsterdam,
    Brussels,
    Tokyo,
    HongKong,
    Toronto,
    Australia,
    Swiss,
    Milan,
    Madrid,
    Oslo,
    Helsinki,
    Stockholm,
    Currency,
};

inline constexpr Market kMarkets[] = {
    Market::Us,        Market::London,   Market::Xetra,    Market::Paris,   Market::Amsterdam,
    Market::Brussels,  Market::Tokyo,    Market::HongKong, Market::Toronto, Market::Australia,
    Market::Swiss,     Market::Milan,    Market::Madrid,   Market::Oslo,    Market::Helsinki,
    Market::Stockholm, Market::Currency,
};

// "NYSE/Nasdaq", "London", ... as a report names the market.
std::string_view MarketName(Market market);

// The market of a ticker symbol by its form alone: an exchange suffix (".L", ".DE", ".TO", ...), a
// common index symbol ("^GSPC", "^FTSE", ...), a currency pair ("EURUSD=X"), or a plain symbol
// without a suffix, which is American. Nothing for any other suffix or index: no calendar is known.
std::optional<Market> MarketOfSymbol(std::string_view symbol);

} // namespace tessaly
