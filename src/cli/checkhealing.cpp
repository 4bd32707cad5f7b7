// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checkhealing.h"

#include "cli/tsv.h"
#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/datafile/folderlock.h"
#include "core/datafile/healthjournal.h"
#include "core/health/confirmedholes.h"
#include "core/health/healer.h"
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"

#include <chrono>
#include <iostream>
#include <memory>

namespace tessaly::cli {

namespace {

std::string DateText(std::chrono::year_month_day date) {
    return date.ok() ? IsoText(date) : std::string();
}

// What healing did to one security, printed and kept.
class HealingLog {
public:
    explicit HealingLog(std::filesystem::path folder)
        : folder_(std::move(folder))
        , confirmed_(ConfirmedHoles::Of(folder_)) {}

    void Add(const SecurityHealth& health, const HealOutcome& outcome) {
        const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
        const std::filesystem::path file = folder_ / health.fileName;
        for (const HealedRecord& record : outcome.healed) {
            const std::string detail = record.oldLine.empty() ? "inserted " + record.newLine
                                                              : record.oldLine + " => " + record.newLine;
            text_ += TsvRow({health.symbol, "healed", DateText(record.day), DateText(record.day), detail});
            journal_.push_back({now, file, record.day, JournalEvent::RecordHealed,
                                record.oldLine + " => " + record.newLine});
        }
        for (const Finding& hole : outcome.confirmed) {
            text_ += TsvRow({health.symbol, "confirmed", DateText(hole.first), DateText(hole.last),
                             "the sources have no bar for it either"});
            journal_.push_back(
                {now, file, hole.first, JournalEvent::HoleConfirmed, "to " + IsoText(hole.last)});
            confirmed_.Add(health.fileName, hole.first, hole.last);
        }
        for (const auto& [finding, why] : outcome.left)
            text_ += TsvRow({health.symbol, FindingKindName(finding.kind), DateText(finding.first),
                             DateText(finding.last), finding.detail + " (left: " + why + ")"});
        left_ += outcome.left.size();
    }

    // Prints what was done and keeps the journal and the confirmed holes; true when nothing is left.
    bool Finish() {
        std::cout << text_;
        std::string error;
        if (!journal_.empty() &&
            !AppendToJournal(UserDataFolder() / std::string(kHealthJournalFileName), journal_, error))
            std::cerr << "tessaly-cli: the health journal could not be written: " << error << "\n";
        if (!confirmed_.Empty() && !confirmed_.Save(folder_, error))
            std::cerr << "tessaly-cli: the confirmed holes could not be kept: " << error << "\n";
        return left_ == 0;
    }

private:
    std::filesystem::path folder_;
    ConfirmedHoles confirmed_;
    std::vector<JournalEntry> journal_;
    std::string text_;
    std::size_t left_ = 0;
};

} // namespace

bool HealFolder(const std::filesystem::path& folder, const std::vector<SecurityHealth>& results,
                const DownloadServers& servers) {
    FolderLock lock;
    if (lock.TryLock(folder) != FolderLock::Result::Locked) {
        std::cerr << "tessaly-cli: " << lock.Error() << "\n";
        return false;
    }
    SourceHooks hooks;
    hooks.log = [](std::string_view note) { std::cerr << "tessaly-cli: " << note << "\n"; };
    CurlTransport curl;
    const auto source =
        MakeQuoteSource(servers.sources.source, servers.endpoints, servers.sources, curl, hooks);
    std::unique_ptr<QuoteSource> fallback;
    if (servers.sources.fallback)
        fallback =
            MakeQuoteSource(*servers.sources.fallback, servers.endpoints, servers.sources, curl, hooks);
    Healer healer(*source, fallback.get());
    HealingLog log(folder);
    bool clean = true;
    for (const SecurityHealth& health : results) {
        if (health.findings.empty())
            continue;
        const HealOutcome outcome = healer.Heal(folder / health.fileName, health.symbol, health.findings);
        if (outcome.error) {
            std::cerr << "tessaly-cli: " << *outcome.error << "\n";
            clean = false;
        }
        log.Add(health, outcome);
    }
    return log.Finish() && clean;
}

} // namespace tessaly::cli
