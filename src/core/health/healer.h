// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/symbolmarkets.h"
#include "core/health/finding.h"
#include "core/sources/quotesource.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// One record healing wrote: the day, the line the file had (empty for a day it lacked) and the new one.
struct HealedRecord {
    std::chrono::year_month_day day{};
    std::string oldLine;
    std::string newLine;
};

// What healing made of the findings of one data file.
struct HealOutcome {
    std::vector<HealedRecord> healed;
    // Holes the sources have no bar for either.
    std::vector<Finding> confirmed;
    // Findings left as they are, each with the reason.
    std::vector<std::pair<Finding, std::string>> left;
    // Why the file could not be read or written; nothing was changed then.
    std::optional<std::string> error;
};

// Mends a data file's findings from the quote sources where they confirm it, and nothing else:
// a bar the source sends for a day of a hole is inserted; the source's bars replace a units or
// spike finding's bars only when the source agrees with the stored closes around it (to 0.1 %);
// a split finding's file takes the source's whole history only when the source shows no step at
// that day and, before it, differs from the stored closes by the split's ratio (within 3 %). A hole
// the source has no bar for is confirmed. The file is rewritten in one step, every other record as
// it was. A stale file is then brought up to date as a download run does, with the same sources,
// when the healer knows the program folder. The caller holds the folder's lock and keeps the journal.
class Healer {
public:
    explicit Healer(QuoteSource& source, QuoteSource* fallback = nullptr)
        : source_(source)
        , fallback_(fallback) {}

    HealOutcome Heal(const std::filesystem::path& file, std::string_view symbol,
                     const std::vector<Finding>& findings);
    // Where the update of a stale file notes the bars it drops (the health journal's folder);
    // without it a stale finding is left for a download.
    void SetProgramFolder(std::filesystem::path folder) { programFolder_ = std::move(folder); }
    // The markets the symbol database gives its symbols, for the update's planning.
    void SetSymbolMarkets(const SymbolMarkets* markets) { markets_ = markets; }

private:
    // The clean daily bars of the source (then the fallback) from `first` to `last`.
    std::optional<std::vector<Bar>> Ask(std::string_view symbol, std::chrono::year_month_day first,
                                        std::chrono::year_month_day last, std::string& why);

    // Runs the download's update of a stale file and lists each record it wrote or changed.
    void UpdateStale(const std::filesystem::path& file, std::string_view symbol, const Finding& stale,
                     HealOutcome& outcome);

    QuoteSource& source_;
    QuoteSource* fallback_;
    std::filesystem::path programFolder_;
    const SymbolMarkets* markets_ = nullptr;
};

} // namespace tessaly
