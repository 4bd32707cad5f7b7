// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/symbols/symboldatabase.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessaly {

// The name the lists of `database` give `symbol` (its letters' case aside): the first entry found,
// going through the types and groups in order; empty when no list holds the symbol or `cancelled`
// says to stop.
std::string SecurityNameOf(const SymbolDatabase& database, std::string_view symbol,
                           const std::function<bool()>& cancelled);

} // namespace tessaly
