// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/symboloutcome.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"

#include <cerrno>
#include <cstring>

namespace tessaly {

// Disk full and over-quota errors give a short text without the file name, since the whole disk is
// the cause. Any other error names the file and, when an errno was recorded, adds the system's
// wording for it.
std::string ReasonText(const WriteError& error) {
    if (error.number == ENOSPC || error.number == EDQUOT)
        return "disk full";
    std::string text = "cannot write " + error.file;
    // A number of 0 means no errno was recorded, so the text stops at the file name.
    if (error.number != 0)
        text += ": " + std::string(std::strerror(error.number));
    return text;
}

std::string ReasonText(const UnusualFile& error) {
    return error.file + ": not a regular file";
}

std::string ReasonText(SymbolFault fault) {
    return FaultText(fault);
}

std::string ReasonText(const SymbolError& error) {
    // Calls the ReasonText overload that matches whichever alternative the variant holds.
    return std::visit([](const auto& reason) { return ReasonText(reason); }, error);
}

namespace {

// Gives the word for the outcome's kind alone, before any notes. InvalidSymbol shows why the
// symbol was refused when there is an error, and "not found" otherwise. Failed leaves the switch
// and takes the error's reason, or "failed".
std::string KindText(const SymbolOutcome& outcome) {
    switch (outcome.kind) {
    case OutcomeKind::Updated:
        return "updated";
    case OutcomeKind::NoNewData:
        return "no new data";
    case OutcomeKind::InvalidSymbol:
        return outcome.error ? ReasonText(*outcome.error) : std::string("not found");
    case OutcomeKind::Cancelled:
        return "cancelled";
    case OutcomeKind::NotReached:
        return "not reached";
    case OutcomeKind::Failed:
        break;
    }
    // Reached by Failed and by any kind value the switch does not list.
    return outcome.error ? ReasonText(*outcome.error) : std::string("failed");
}

// "1 record", "5,063 records".
std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
    // Counted(5063, "record", "records") gives "5,063 records". Only exactly 1 takes the singular,
    // so a count of 0 reads "0 records".
    return FormatCount(count) + " " + std::string(count == 1 ? one : many);
}

// "2 bad bars dropped: 2024-06-26, 2024-06-27", naming the first kNamedDrops days.
std::string DroppedNote(const std::vector<DroppedBar>& dropped) {
    // With 7 drops the note reads "7 bad bars dropped: " followed by the first five dates, then "
    // and 2 more".
    constexpr std::size_t kNamedDrops = 5;
    std::string note =
        Counted(static_cast<std::int64_t>(dropped.size()), "bad bar", "bad bars") + " dropped: ";
    for (std::size_t i = 0; i < dropped.size() && i < kNamedDrops; ++i)
        note += (i == 0 ? "" : ", ") + DroppedDateText(dropped[i]);
    if (dropped.size() > kNamedDrops)
        note += " and " + FormatCount(static_cast<std::int64_t>(dropped.size() - kNamedDrops)) + " more";
    return note;
}

// "hole on 2026-07-24, stale from 2026-07-27 to 2026-07-31 and 2 more findings", naming the first
// kNamedFindings.
std::string FindingsNote(const std::vector<NewFinding>& findings) {
    // A finding whose first day equals its last reads " on DAY"; otherwise it reads " from A to
    // B". With 5 findings, three are named, followed by " and 2 more findings". An empty list
    // gives an empty note, but StatusText only calls this when there are findings.
    constexpr std::size_t kNamedFindings = 3;
    std::string note;
    for (std::size_t i = 0; i < findings.size() && i < kNamedFindings; ++i) {
        const NewFinding& finding = findings[i];
        note += (i == 0 ? "" : ", ") + finding.kind;
        note += finding.first == finding.last
                    ? " on " + IsoText(finding.first)
                    : " from " + IsoText(finding.first) + " to " + IsoText(finding.last);
    }
    if (findings.size() > kNamedFindings)
        note += " and " + Counted(static_cast<std::int64_t>(findings.size() - kNamedFindings), "more finding",
                                  "more findings");
    return note;
}

} // namespace

// The notes come in a fixed order (kept, dropped, set aside, findings), are joined by "; " and go
// in parentheses after the kind word. The record count only appears inside the kept note. For
// example, records 12, kept 1 and setAside 1 give "updated (12 records; 1 stored day the source
// does not have was kept; 1 damaged line moved to the health journal)".
std::string StatusText(const SymbolOutcome& outcome) {
    std::string notes;
    const auto note = [&notes](const std::string& text) { notes += (notes.empty() ? "" : "; ") + text; };
    if (outcome.kept > 0)
        note(Counted(outcome.records, "record", "records") + "; " +
             Counted(outcome.kept, "stored day the source does not have was kept",
                     "stored days the source does not have were kept"));
    if (!outcome.dropped.empty())
        note(DroppedNote(outcome.dropped));
    if (outcome.setAside > 0)
        note(Counted(outcome.setAside, "damaged line", "damaged lines") + " moved to the health journal");
    if (!outcome.findings.empty())
        note(FindingsNote(outcome.findings));
    const std::string kind = KindText(outcome);
    return notes.empty() ? kind : kind + " (" + notes + ")";
}

// An InvalidSymbol outcome reports -1 whatever its records field holds. Every other kind reports
// its records, which stay 0 unless the kind is Updated.
int ReportCount(const SymbolOutcome& outcome) {
    return outcome.kind == OutcomeKind::InvalidSymbol ? -1 : outcome.records;
}

} // namespace tessaly
