// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/folderhealth.h"

#include "core/calendar/tradingcalendar.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/securityrow.h"
#include "core/health/confirmedholes.h"
#include "core/health/historychecks.h"
#include "core/health/holecheck.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tessaly {

using namespace std::chrono;

namespace {

bool Wanted(const HealthOptions& options, FindingKind kind) {
    return options.kinds.empty() ||
           std::find(options.kinds.begin(), options.kinds.end(), kind) != options.kinds.end();
}

// Everything of one history but its holes and closed days, which need the folder's other files.
std::vector<Finding> CheckAlone(const StoredHistory& history, Periodicity periodicity,
                                std::optional<Market> market, year_month_day today) {
    std::vector<Finding> findings;
    CheckBars(history.bars, findings);
    CheckOrder(history.bars, findings);
    CheckUnreadable(history, findings);
    CheckPeriod(history.bars, periodicity, findings);
    if (market != Market::Currency)
        CheckUnits(history.bars, findings);
    CheckSplits(history.bars, findings);
    CheckSpikes(history.bars, findings);
    CheckStale(history.bars, periodicity, market, today, findings);
    return findings;
}

} // namespace

std::vector<SecurityHealth> CheckFolderHealth(const std::filesystem::path& folder,
                                              const std::vector<std::string>& fileNames,
                                              const HealthOptions& options) {
    const std::vector<std::string> names = fileNames.empty() ? ListSecurityFileNames(folder) : fileNames;
    std::vector<SecurityHealth> results;
    std::vector<DaysOfRecords> presences;
    for (const std::string& name : names) {
        if (options.progress && options.progress->Cancelled())
            break;
        SecurityHealth health{SymbolFromFileName(name), name, {}};
        const auto history = ReadStoredHistory(folder / name);
        const auto market =
            options.markets ? options.markets->Of(health.symbol) : MarketOfSymbol(health.symbol);
        if (!history) {
            health.findings.push_back({FindingKind::Unreadable, {}, {}, "the file cannot be read"});
        } else {
            const Periodicity periodicity = PeriodicityOfBars(history->bars).value_or(Periodicity::Daily);
            health.findings = CheckAlone(*history, periodicity, market, options.today);
            presences.push_back(DaysOfRecords::Of(results.size(), market, periodicity, history->bars));
        }
        results.push_back(std::move(health));
        if (options.progress)
            options.progress->Report(static_cast<std::int64_t>(results.size()),
                                     static_cast<std::int64_t>(names.size()));
    }
    const MarketDays markets(presences);
    const ConfirmedHoles confirmed = options.withConfirmed ? ConfirmedHoles{} : ConfirmedHoles::Of(folder);
    for (const DaysOfRecords& presence : presences)
        FindHolesAndClosedDays(presence, markets, results[presence.index].findings);
    for (SecurityHealth& health : results) {
        auto& findings = health.findings;
        findings.erase(std::remove_if(findings.begin(), findings.end(),
                                      [&](const Finding& f) {
                                          return !Wanted(options, f.kind) ||
                                                 (f.kind == FindingKind::Hole &&
                                                  confirmed.Covers(health.fileName, f.first, f.last));
                                      }),
                       findings.end());
        std::stable_sort(findings.begin(), findings.end(),
                         [](const Finding& a, const Finding& b) { return a.first < b.first; });
    }
    return results;
}

} // namespace tessaly
