// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/findingsafterrun.h"

#include "core/base/clock.h"
#include "core/engine/downloadfiles.h"
#include "core/health/folderhealth.h"

namespace tessaly {

namespace {

// Only updates that record a first written day are checked, because FindingsFrom needs that day.
bool Changed(const SymbolOutcome& outcome) {
    return outcome.kind == OutcomeKind::Updated && outcome.wroteFrom.has_value();
}

// The findings of `health` that reach `from` or later, as a run's outcome names them.
std::vector<NewFinding> FindingsFrom(const SecurityHealth& health, std::chrono::year_month_day from) {
    // A finding whose last day is not a valid date is dropped. With wroteFrom 2026-07-27, a hole
    // from 2026-07-20 to 2026-07-28 is kept even though it starts earlier, while one ending
    // 2026-07-24 is not.
    std::vector<NewFinding> found;
    for (const Finding& finding : health.findings)
        if (finding.last.ok() && finding.last >= from)
            found.push_back({std::string(FindingKindName(finding.kind)), finding.first, finding.last});
    return found;
}

} // namespace

// `changed` holds pointers into `outcomes`, which stay valid because the vector is not resized
// here. Results are paired with them by index, so the i-th result goes to the i-th changed
// outcome, and any surplus on either side is left alone.
void FindingsAfterRun::NoteFindings(const std::filesystem::path& folder,
                                    std::vector<SymbolOutcome>& outcomes) {
    std::vector<std::string> names;
    std::vector<SymbolOutcome*> changed;
    for (SymbolOutcome& outcome : outcomes) {
        if (!Changed(outcome))
            continue;
        names.push_back(SecurityFilePath(folder, outcome.symbol).filename().string());
        changed.push_back(&outcome);
    }
    if (names.empty())
        return;
    // The check looks only for holes, using today's date from the shared Clock.
    const std::vector<SecurityHealth> results = CheckFolderHealth(
        folder, names,
        {.kinds = {FindingKind::Hole}, .today = Clock::Instance().Today(), .markets = markets_});
    for (std::size_t i = 0; i < results.size() && i < changed.size(); ++i)
        changed[i]->findings = FindingsFrom(results[i], *changed[i]->wroteFrom);
}

} // namespace tessaly
