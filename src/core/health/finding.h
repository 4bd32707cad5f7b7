// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// What a health check of a price history can find.
enum class FindingKind {
    Hole,       // sessions (weeks, months) between the first and the last record without one
    Closed,     // a record on a day the market was closed
    Stale,      // the last record several sessions older than the market's last one
    Units,      // a run of bars about 100 times (or a hundredth of) both neighbours
    Split,      // a price level that steps by a split ratio and holds: a split left unadjusted
    Spike,      // a single bar far outside its neighbours that the next bar undoes
    Bar,        // impossible prices or volume
    Order,      // a duplicate or backward date
    Unreadable, // a line that does not read as a record
    Period,     // weekly or monthly records dated two ways
};

inline constexpr FindingKind kFindingKinds[] = {
    FindingKind::Hole,  FindingKind::Closed, FindingKind::Stale, FindingKind::Units,      FindingKind::Split,
    FindingKind::Spike, FindingKind::Bar,    FindingKind::Order, FindingKind::Unreadable, FindingKind::Period,
};

// "hole", "closed", ... as the command line prints and takes them.
std::string_view FindingKindName(FindingKind kind);
std::optional<FindingKind> ParseFindingKind(std::string_view name);

// One finding in one security's history: its kind, the first and last date it covers and a
// sentence for the user ("3 sessions without a record").
struct Finding {
    FindingKind kind = FindingKind::Hole;
    std::chrono::year_month_day first{};
    std::chrono::year_month_day last{};
    std::string detail;

    bool operator==(const Finding&) const = default;
};

} // namespace tessaly
