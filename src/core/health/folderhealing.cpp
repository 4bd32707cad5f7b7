// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/folderhealing.h"

#include "core/datafile/calendar.h"
#include "core/datafile/folderlock.h"
#include "core/datafile/healthjournal.h"
#include "core/health/confirmedholes.h"

namespace tessaly {

namespace {

// Each journal entry takes its own timestamp when it is made, to the second.
std::chrono::sys_seconds Now() {
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

// The journal's and the confirmed holes' share of one security's healing.
void Keep(const std::filesystem::path& file, const std::string& fileName, const HealOutcome& outcome,
          std::vector<JournalEntry>& journal, ConfirmedHoles& confirmed) {
    // Each healed record becomes one RecordHealed entry reading "old => new".
    for (const HealedRecord& record : outcome.healed)
        journal.push_back(
            {Now(), file, record.day, JournalEvent::RecordHealed, record.oldLine + " => " + record.newLine});
    // Each confirmed hole becomes a HoleConfirmed entry dated at its first day and reading "to
    // LAST". It is also added to `confirmed`, which skips holes already covered.
    for (const Finding& hole : outcome.confirmed) {
        journal.push_back({Now(), file, hole.first, JournalEvent::HoleConfirmed, "to " + IsoText(hole.last)});
        confirmed.Add(fileName, hole.first, hole.last);
    }
}

// Appends to the journal and saves the confirmed holes; the reasons of what failed.
std::vector<std::string> Save(const std::filesystem::path& folder, const std::filesystem::path& journalPath,
                              const std::vector<JournalEntry>& journal, const ConfirmedHoles& confirmed,
                              bool holesChanged) {
    // The journal is written only when there are entries, and the holes file only when it changed,
    // so nothing on disk is touched when nothing happened.
    std::vector<std::string> errors;
    std::string error;
    if (!journal.empty() && !AppendToJournal(journalPath, journal, error))
        errors.push_back("the health journal could not be written: " + error);
    if (holesChanged && !confirmed.Save(folder, error))
        errors.push_back("the confirmed holes could not be kept: " + error);
    return errors;
}

} // namespace

// The folder lock is taken first. When it cannot be taken, busy tells a lock held elsewhere apart
// from other lock failures, and nothing is healed. A cancel stops before the next security, but
// whatever was healed so far is still journaled and saved.
FolderHealing HealFolder(const std::filesystem::path& folder, const std::vector<SecurityHealth>& results,
                         Healer& healer, const std::filesystem::path& journal, Progress* progress) {
    FolderHealing healing;
    FolderLock lock;
    if (const FolderLock::Result locked = lock.TryLock(folder); locked != FolderLock::Result::Locked) {
        healing.busy = locked == FolderLock::Result::Held;
        healing.errors.push_back(lock.Error());
        return healing;
    }
    ConfirmedHoles confirmed = ConfirmedHoles::Of(folder);
    std::vector<JournalEntry> entries;
    bool holesChanged = false;
    // Gives the healer the folder the journal lives in.
    healer.SetProgramFolder(journal.parent_path());
    std::int64_t done = 0;
    for (const SecurityHealth& health : results) {
        if (progress && progress->Cancelled())
            break;
        // Securities without findings skip the healer but still advance the progress count, so it
        // reaches results.size() unless the run is cancelled.
        if (!health.findings.empty()) {
            const std::filesystem::path file = folder / health.fileName;
            HealOutcome outcome = healer.Heal(file, health.symbol, health.findings);
            if (outcome.error)
                healing.errors.push_back(*outcome.error);
            Keep(file, health.fileName, outcome, entries, confirmed);
            // Only confirmed holes cause the holes file to be rewritten; healed records alone
            // touch only the journal.
            holesChanged = holesChanged || !outcome.confirmed.empty();
            healing.securities.push_back({health.symbol, health.fileName, std::move(outcome)});
        }
        if (progress)
            progress->Report(++done, static_cast<std::int64_t>(results.size()));
    }
    // Save's errors follow any errors the healer reported.
    for (std::string& error : Save(folder, journal, entries, confirmed, holesChanged))
        healing.errors.push_back(std::move(error));
    return healing;
}

// Marks every Hole finding of each security as confirmed and ignores the other kinds, without a
// healer or the folder lock. It returns the first failure, which is the journal's before the
// holes'.
std::optional<std::string> ConfirmHoles(const std::filesystem::path& folder,
                                        const std::vector<SecurityHealth>& holes,
                                        const std::filesystem::path& journal) {
    ConfirmedHoles confirmed = ConfirmedHoles::Of(folder);
    std::vector<JournalEntry> entries;
    for (const SecurityHealth& health : holes) {
        HealOutcome outcome;
        for (const Finding& finding : health.findings)
            if (finding.kind == FindingKind::Hole)
                outcome.confirmed.push_back(finding);
        Keep(folder / health.fileName, health.fileName, outcome, entries, confirmed);
    }
    // Here entries come only from holes, so any hole given, even one already covered, makes the
    // holes file be rewritten.
    const std::vector<std::string> errors = Save(folder, journal, entries, confirmed, !entries.empty());
    if (errors.empty())
        return std::nullopt;
    return errors.front();
}

} // namespace tessaly
