// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/finding.h"

#include <array>

namespace tessaly {

namespace {

// The array is indexed by the enumerator's value, so the names must follow the enum's declaration
// order. Its size ties their count to kFindingKinds.
constexpr std::array<std::string_view, std::size(kFindingKinds)> kNames = {
    "hole", "closed", "stale", "units", "split", "spike", "bar", "order", "unreadable", "period",
};

} // namespace

std::string_view FindingKindName(FindingKind kind) {
    return kNames[static_cast<std::size_t>(kind)];
}

// Matches exactly and case-sensitively against each name; anything else gives nullopt.
std::optional<FindingKind> ParseFindingKind(std::string_view name) {
    for (const FindingKind kind : kFindingKinds)
        if (FindingKindName(kind) == name)
            return kind;
    return std::nullopt;
}

} // namespace tessaly
