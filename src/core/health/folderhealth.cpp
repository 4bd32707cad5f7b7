// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/folderhealth.h"

#include "core/base/clock.h"
#include "core/base/indexworkers.h"
#include "core/calendar/tradingcalendar.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/securityrow.h"
#include "core/health/confirmedholes.h"
#include "core/health/historychecks.h"
#include "core/health/holecheck.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

namespace tessaly {

using namespace std::chrono;

namespace {

bool Wanted(const HealthOptions& options, FindingKind kind) {
    return options.kinds.empty() ||
           std::find(options.kinds.begin(), options.kinds.end(), kind) != options.kinds.end();
}

// Everything of one history but its holes and closed days, which need the folder's other files;
// `screen` is room for the screening of its bars, kept from file to file.
std::vector<Finding> CheckAlone(const StoredHistory& history, Periodicity periodicity,
                                std::optional<Market> market, year_month_day today, ScreenedBars& screen) {
    std::vector<Finding> findings;
    ScreenBars(history.bars, screen);
    CheckBars(history.bars, screen, findings);
    CheckOrder(history, findings);
    CheckUnreadable(history, findings);
    CheckPeriod(history.bars, periodicity, findings);
    if (market != Market::Currency)
        CheckUnits(history.bars, screen, findings);
    CheckSplits(history.bars, screen, findings);
    CheckSpikes(history.bars, screen, findings);
    CheckStale(history.days, periodicity, market, today, findings);
    return findings;
}

// Workers of a check: reading and judging a file is bound by memory and the processor, so a few
// threads, one per core, take the files in turn.
constexpr unsigned kMostWorkers = 4;

// What a worker keeps from file to file: its reader and room for the screening of the bars.
struct WorkerRoom {
    StoredHistoryReader reader;
    ScreenedBars screen;
};

// Reads and checks one file on its own, with the room of the worker doing it; `index` is its place.
void CheckFile(const std::filesystem::path& folder, const std::string& name, std::size_t index,
               WorkerRoom& room, const HealthOptions& options, SecurityHealth& health,
               DaysOfRecords& presence) {
    health = {SymbolFromFileName(name), name, {}};
    const auto market = options.markets ? options.markets->Of(health.symbol) : MarketOfSymbol(health.symbol);
    const StoredHistory* history = room.reader.Read(folder / name);
    if (!history) {
        health.findings.push_back({FindingKind::Unreadable, {}, {}, "the file cannot be read"});
        presence = {index, market, Periodicity::Daily, {}, {}, {}};
        return;
    }
    health.stamp = history->stamp;
    const Periodicity periodicity = PeriodicityOfDays(history->days).value_or(Periodicity::Daily);
    health.findings = CheckAlone(*history, periodicity, market, options.today, room.screen);
    presence = DaysOfRecords::Of(index, market, periodicity, history->days);
}

// Keeps the findings `options` asks for, in date order.
void Select(const HealthOptions& options, const ConfirmedHoles& confirmed, SecurityHealth& health) {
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

// Reads and checks each file of `names` alone on a few workers, its results in its own place of
// `results` and `presences`, which keep those of the files from the first up to a cancel.
void CheckEachFile(const std::filesystem::path& folder, const std::vector<std::string>& names,
                   const HealthOptions& options, std::vector<SecurityHealth>& results,
                   std::vector<DaysOfRecords>& presences) {
    results.resize(names.size());
    presences.resize(names.size());
    const unsigned workers = WorkersFor(names.size(), kMostWorkers);
    // The century of the two-digit years, as the clock tells it, asked once for every record.
    std::vector<WorkerRoom> rooms(workers,
                                  WorkerRoom{StoredHistoryReader(Clock::Instance().Today().year()), {}});
    std::mutex progressMutex;
    std::int64_t done = 0;
    const std::size_t read = RunIndexesOnWorkers(
        names.size(), workers,
        [&](std::size_t index, unsigned worker) {
            CheckFile(folder, names[index], index, rooms[worker], options, results[index], presences[index]);
            if (options.progress) {
                const std::lock_guard lock(progressMutex);
                options.progress->Report(++done, static_cast<std::int64_t>(names.size()));
            }
        },
        [&options] { return options.progress && options.progress->Cancelled(); });
    results.resize(read);
    presences.resize(read);
}

} // namespace

std::vector<SecurityHealth> CheckFolderHealth(const std::filesystem::path& folder,
                                              const std::vector<std::string>& fileNames,
                                              const HealthOptions& options) {
    const std::vector<std::string> names = fileNames.empty() ? ListSecurityFileNames(folder) : fileNames;
    std::vector<SecurityHealth> results;
    std::vector<DaysOfRecords> presences;
    CheckEachFile(folder, names, options, results, presences);
    const MarketDays markets(presences);
    RunIndexesOnWorkers(presences.size(), WorkersFor(presences.size(), kMostWorkers),
                        [&](std::size_t index, unsigned) {
                            FindHolesAndClosedDays(presences[index], markets, results[index].findings);
                        });
    const ConfirmedHoles confirmed = options.withConfirmed ? ConfirmedHoles{} : ConfirmedHoles::Of(folder);
    for (SecurityHealth& health : results)
        Select(options, confirmed, health);
    return results;
}

} // namespace tessaly
