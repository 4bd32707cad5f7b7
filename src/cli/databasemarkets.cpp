// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/databasemarkets.h"

#include "core/symbols/symboldatabase.h"

namespace tessaly::cli {

SymbolMarkets DatabaseMarkets() {
    // Each call loads the installed symbol database anew and builds the markets from its
    // exchanges.
    return SymbolMarkets::FromExchanges(SymbolDatabase::LoadInstalled().SymbolExchanges());
}

} // namespace tessaly::cli
