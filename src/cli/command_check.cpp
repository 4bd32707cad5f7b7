// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checkhealing.h"
#include "cli/commands.h"
#include "cli/databasemarkets.h"
#include "cli/tsv.h"
#include "core/base/clock.h"
#include "core/base/folders.h"
#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/securityrow.h"
#include "core/health/folderhealth.h"
#include "core/health/healthcache.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>

namespace tessaly::cli {

namespace {

// Shares the value 2 with kExitStopped, which RunCheck returns for a folder another run holds.
constexpr int kExitNothingChecked = 2;

struct CheckOptions {
    std::vector<FindingKind> kinds;
    bool json = false;
    std::vector<std::string> symbols;
};

// Each --kind value may hold a comma-separated list; for "hole,spike" the first piece ends at 4,
// start becomes 5, the second ends at the text's end 10, start becomes 11 and the loop stops. Any
// piece that does not parse fails the whole option; no --kind gives an empty list.
std::optional<std::vector<FindingKind>> ParseKinds(const std::vector<std::string>& values) {
    std::vector<FindingKind> kinds;
    for (const std::string& value : values) {
        for (std::size_t start = 0; start <= value.size();) {
            const std::size_t end = std::min(value.find(',', start), value.size());
            const auto kind = ParseFindingKind(value.substr(start, end - start));
            if (!kind)
                return std::nullopt;
            kinds.push_back(*kind);
            start = end + 1;
        }
    }
    return kinds;
}

// The folder and, with `recursive`, every folder below it, each after its parent, siblings in
// name order.
std::vector<std::filesystem::path> Folders(const std::filesystem::path& top, bool recursive) {
    // The children of a folder are inserted right after it, so the order is depth first: top with
    // a and b, a holding c, gives top, a, c, b.
    std::vector<std::filesystem::path> folders{top};
    if (!recursive)
        return folders;
    std::error_code error;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        std::vector<std::filesystem::path> below;
        for (std::filesystem::directory_iterator it(folders[i], error), end; !error && it != end;
             it.increment(error))
            if (std::error_code typeError; it->is_directory(typeError) && !it->is_symlink(typeError))
                below.push_back(it->path());
        std::sort(below.begin(), below.end());
        folders.insert(folders.begin() + static_cast<std::ptrdiff_t>(i) + 1, below.begin(), below.end());
    }
    return folders;
}

// The data files of `symbols` in `folder`, each named once; a symbol without one is named on
// standard error.
std::vector<std::string> FilesOf(const std::filesystem::path& folder,
                                 const std::vector<std::string>& symbols) {
    std::vector<std::string> names;
    for (const std::string& symbol : symbols) {
        if (const auto path = FindSecurityFile(folder, symbol))
            names.push_back(path->filename().string());
        else
            std::cerr << "tessaly-cli: no data file of " << symbol << " in " << folder.string() << "\n";
    }
    return names;
}

std::string DateText(std::chrono::year_month_day date) {
    return date.ok() ? IsoText(date) : std::string();
}

void PrintLines(const std::vector<SecurityHealth>& results) {
    std::string text;
    for (const SecurityHealth& health : results)
        for (const Finding& finding : health.findings)
            text += TsvRow({health.symbol, FindingKindName(finding.kind), DateText(finding.first),
                            DateText(finding.last), finding.detail});
    std::cout << text;
}

void PrintJson(const std::vector<SecurityHealth>& results) {
    nlohmann::json findings = nlohmann::json::array();
    for (const SecurityHealth& health : results)
        for (const Finding& finding : health.findings)
            findings.push_back({{"symbol", health.symbol},
                                {"kind", FindingKindName(finding.kind)},
                                {"first", DateText(finding.first)},
                                {"last", DateText(finding.last)},
                                {"detail", finding.detail}});
    // Indented by two; invalid UTF-8 in a symbol or detail is replaced instead of making dump
    // throw.
    std::cout << findings.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

std::string_view CountedName(FindingKind kind, bool many) {
    static constexpr std::array<std::array<std::string_view, 2>, std::size(kFindingKinds)> kNames = {{
        {"hole", "holes"},
        {"closed", "closed"},
        {"stale", "stale"},
        {"units", "units"},
        {"split", "splits"},
        {"spike", "spikes"},
        {"bad bar", "bad bars"},
        {"order fault", "order faults"},
        {"unreadable", "unreadable"},
        {"period fault", "period faults"},
    }};
    // Indexed by the enum's value, so the rows must stay in FindingKind's order; column 0 is the
    // singular, 1 the plural.
    return kNames[static_cast<std::size_t>(kind)][many ? 1 : 0];
}

// "5,000 securities checked: 4,981 clean, 12 holes, 3 units"
void PrintSummary(const std::vector<SecurityHealth>& results) {
    // A std::map lists the kinds in enum order, and only kinds that occurred appear in the
    // summary.
    std::map<FindingKind, std::int64_t> counts;
    std::int64_t clean = 0;
    for (const SecurityHealth& health : results) {
        clean += health.findings.empty() ? 1 : 0;
        for (const Finding& finding : health.findings)
            ++counts[finding.kind];
    }
    const auto total = static_cast<std::int64_t>(results.size());
    std::cerr << FormatCount(total) << (total == 1 ? " security" : " securities")
              << " checked: " << FormatCount(clean) << " clean";
    for (const auto& [kind, count] : counts)
        std::cerr << ", " << FormatCount(count) << " " << CountedName(kind, count != 1);
    std::cerr << "\n";
}

} // namespace

// Checks the histories of a folder (and with --recursive the folders below it) and prints one
// line per finding, a summary on standard error.
int RunCheck(Arguments& arguments) {
    // Every option is taken before TakeOperands, which reports whatever is left with "--" as
    // unknown.
    const std::string folder = arguments.TakeValue("--folder").value_or(".");
    const bool recursive = arguments.TakeFlag("--recursive");
    const bool heal = arguments.TakeFlag("--heal");
    const bool all = arguments.TakeFlag("--all");
    std::string choiceError;
    const ServerChoices choices = TakeServerChoices(arguments, choiceError);
    CheckOptions options;
    options.json = arguments.TakeFlag("--json");
    const auto kinds = ParseKinds(arguments.TakeValues("--kind"));
    options.symbols = arguments.TakeOperands();
    // Argument errors are reported first, then a bad --kind, then a bad server choice.
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (!kinds)
        return UsageError(
            "--kind takes hole, closed, stale, units, split, spike, bar, order, unreadable or period");
    if (!choiceError.empty())
        return UsageError(choiceError);
    if (heal && options.json)
        return UsageError("--heal prints what it did as lines; it takes no --json");
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "tessaly-cli: " << folder << " is not a folder\n";
        return kExitNothingChecked;
    }
    // Today is read once, so every folder is judged against the same day.
    HealthOptions health{*kinds, Clock::Instance().Today()};
    health.withConfirmed = all;
    const SymbolMarkets markets = DatabaseMarkets();
    health.markets = &markets;
    // Servers are resolved only with --heal; their presence is what switches healing and output on
    // below.
    const std::optional<DownloadServers> servers = heal ? std::optional(UserServers(choices)) : std::nullopt;
    std::vector<SecurityHealth> results;
    bool healed = true;
    bool busy = false;
    for (const std::filesystem::path& each : Folders(folder, recursive)) {
        std::vector<std::string> names =
            options.symbols.empty() ? ListSecurityFileNames(each) : FilesOf(each, options.symbols);
        if (names.empty())
            continue;
        auto checked = CheckFolderHealth(each, names, health);
        // A check of a whole folder gives the counts the window's list shows.
        if (options.symbols.empty() && kinds->empty() && !all) {
            std::string cacheError;
            HealthCache::Save(UserDataFolder(), each, checked, cacheError);
        }
        // Each folder is healed right after its own check, with that folder's results only.
        if (servers) {
            const Healed folderHealed = HealFolder(each, checked, *servers, markets);
            healed = healed && folderHealed == Healed::Clean;
            busy = busy || folderHealed == Healed::Busy;
        }
        std::move(checked.begin(), checked.end(), std::back_inserter(results));
    }
    // With --heal the lines come from HealFolder, so the findings list is not printed again.
    if (!servers)
        options.json ? PrintJson(results) : PrintLines(results);
    PrintSummary(results);
    if (results.empty())
        return kExitNothingChecked;
    // As a download on a folder another run holds: nothing was changed there.
    if (busy)
        return kExitStopped;
    // Clean looks at the findings before healing; with --heal every folder must report
    // Healed::Clean instead. Three holes all confirmed give 0 with --heal and 1 without.
    const bool clean =
        std::all_of(results.begin(), results.end(), [](const auto& h) { return h.findings.empty(); });
    return clean || (servers && healed) ? kExitOk : kExitFailure;
}

} // namespace tessaly::cli
