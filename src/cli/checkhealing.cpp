// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checkhealing.h"

#include "cli/tsv.h"
#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/datafile/healthjournal.h"
#include "core/health/folderhealing.h"
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"

#include <iostream>
#include <memory>

namespace tessaly::cli {

namespace {

// A date that is not ok, such as one left default-built, prints as an empty field instead of an
// invalid ISO text.
std::string DateText(std::chrono::year_month_day date) {
    return date.ok() ? IsoText(date) : std::string();
}

// Each record written, hole confirmed and finding left, as lines of check's output.
std::string HealingLines(const SecurityHealing& healing) {
    // A healed record puts its one day in both date columns; a finding left keeps its own kind
    // name and gets the reason appended to its detail.
    std::string text;
    const std::string& symbol = healing.symbol;
    for (const HealedRecord& record : healing.outcome.healed) {
        // An empty old line means the record was new: "inserted <line>"; otherwise the row shows
        // "<old> => <new>".
        const std::string detail =
            record.oldLine.empty() ? "inserted " + record.newLine : record.oldLine + " => " + record.newLine;
        text += TsvRow({symbol, "healed", DateText(record.day), DateText(record.day), detail});
    }
    for (const Finding& hole : healing.outcome.confirmed)
        text += TsvRow({symbol, "confirmed", DateText(hole.first), DateText(hole.last),
                        "the sources have no bar for it either"});
    for (const auto& [finding, why] : healing.outcome.left)
        text += TsvRow({symbol, FindingKindName(finding.kind), DateText(finding.first),
                        DateText(finding.last), finding.detail + " (left: " + why + ")"});
    return text;
}

} // namespace

// Notes from the sources go to standard error; the healer gets the main source and the fallback as
// the factory made them, plus the markets for stale files.
Healed HealFolder(const std::filesystem::path& folder, const std::vector<SecurityHealth>& results,
                  const DownloadServers& servers, const SymbolMarkets& markets) {
    SourceHooks hooks;
    hooks.log = [](std::string_view note) { std::cerr << "tessaly-cli: " << note << "\n"; };
    CurlTransport curl;
    const QuoteSources sources = MakeQuoteSources(servers.endpoints, servers.sources, curl, hooks);
    Healer healer(*sources.source, sources.fallback.get());
    healer.SetSymbolMarkets(&markets);
    // The health journal is kept in the user data folder, shared with the other commands that use
    // kHealthJournalFileName.
    const FolderHealing healing =
        tessaly::HealFolder(folder, results, healer, UserDataFolder() / std::string(kHealthJournalFileName));
    std::string text;
    // Confirmed holes do not spoil the result; only an error or a finding left does.
    bool clean = healing.errors.empty();
    for (const SecurityHealing& security : healing.securities) {
        text += HealingLines(security);
        clean = clean && security.outcome.left.empty();
    }
    // All lines are written in one go after the healing, the errors after them on standard error.
    std::cout << text;
    for (const std::string& error : healing.errors)
        std::cerr << "tessaly-cli: " << error << "\n";
    // Busy is tested first, so a held folder reports Busy even when errors were collected.
    if (healing.busy)
        return Healed::Busy;
    return clean ? Healed::Clean : Healed::Findings;
}

} // namespace tessaly::cli
