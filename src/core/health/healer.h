// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
// it was. The caller holds the folder's lock and keeps the journal.
class Healer {
public:
    explicit Healer(QuoteSource& source, QuoteSource* fallback = nullptr)
        : source_(source)
        , fallback_(fallback) {}

    HealOutcome Heal(const std::filesystem::path& file, std::string_view symbol,
                     const std::vector<Finding>& findings);

private:
    // The clean daily bars of the source (then the fallback) from `first` to `last`.
    std::optional<std::vector<Bar>> Ask(std::string_view symbol, std::chrono::year_month_day first,
                                        std::chrono::year_month_day last, std::string& why);

    QuoteSource& source_;
    QuoteSource* fallback_;
};

} // namespace tessaly
