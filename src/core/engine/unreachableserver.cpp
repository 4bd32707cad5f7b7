// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/unreachableserver.h"

#include "core/base/numbers.h"

#include <variant>

namespace tessaly {

// Only a Failed outcome whose error is a SourceError carrying an unreachable server counts. The
// pointer returned points into the outcome's own error, so it is valid only while that outcome
// lives.
const UnreachableServer* UnreachableOf(const SymbolOutcome& outcome) {
    if (outcome.kind != OutcomeKind::Failed || !outcome.error)
        return nullptr;
    const auto* source = std::get_if<SourceError>(&*outcome.error);
    return source != nullptr && source->unreachable ? &*source->unreachable : nullptr;
}

// Outcomes are compared by address alone, so three failures at one address with different reasons
// still make a streak, and the reason returned is the first outcome's. A first outcome that is not
// unreachable ends the loop at once and gives nullopt.
std::optional<UnreachableServer> FirstSymbolsUnreachable(const std::vector<SymbolOutcome>& outcomes) {
    if (outcomes.size() < kUnreachableStreak)
        return std::nullopt;
    const UnreachableServer* first = UnreachableOf(outcomes.front());
    for (std::size_t i = 0; first != nullptr && i < kUnreachableStreak; ++i) {
        const UnreachableServer* server = UnreachableOf(outcomes[i]);
        if (server == nullptr || server->address != first->address)
            return std::nullopt;
    }
    return first != nullptr ? std::optional(*first) : std::nullopt;
}

// A notTried of 0 or less leaves the count off the text.
std::string UnreachableText(const UnreachableServer& server, int notTried) {
    std::string text = "cannot reach the quote server " + server.address + ": " + server.reason;
    if (notTried > 0)
        text += "; " + FormatCount(notTried) + (notTried == 1 ? " symbol" : " symbols") + " not tried";
    return text;
}

} // namespace tessaly
