// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/engine/symboloutcome.h"
#include "core/net/unreachableserver.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A run whose first symbols all failed to reach the same quote server stops after them: every
// other symbol would fail the same way, one report row each. An answer of any kind (an HTTP error, an
// unknown symbol, a fallback source that answered) shows the server is there.
inline constexpr std::size_t kUnreachableStreak = 3;

// The server the failure of a symbol could not reach; nullptr for any other outcome.
const UnreachableServer* UnreachableOf(const SymbolOutcome& outcome);

// The server the first kUnreachableStreak outcomes all failed to reach; nullopt when there are
// fewer outcomes, or one of them ended otherwise or at another server.
std::optional<UnreachableServer> FirstSymbolsUnreachable(const std::vector<SymbolOutcome>& outcomes);

// "cannot reach the quote server 127.0.0.1:9: connection refused; 121 symbols not tried"; without
// the count when no symbol was left untried.
std::string UnreachableText(const UnreachableServer& server, int notTried);

} // namespace tessaly
