// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/symbolmarkets.h"

namespace tessaly::cli {

// The markets of the symbols the symbol database lists: the user's downloaded copy, else the one
// shipped with the program. Without either, every symbol's market is told by its form.
SymbolMarkets DatabaseMarkets();

} // namespace tessaly::cli
