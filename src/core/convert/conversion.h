// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/progress.h"
#include "core/base/symbollist.h"
#include "core/convert/skippedsymbol.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// What a conversion run tells the one who started it while it works (securities done of all, on
// Progress) and asks: whether to stop, and whether an output may replace a library's data file.
class ConversionObserver : public Progress {
public:
    // Asked with the path of a library's data file (a file whose first line is the data file header)
    // an output would replace; true lets the output replace it.
    virtual bool MayOverwriteDataFile(const std::filesystem::path& dataFile) = 0;
};

// Asked before an output would replace a library's data file (a file whose first line is the data
// file header), with that file's path; true lets the output replace it. Without a question no
// output does.
using OverwriteQuestion = std::function<bool(const std::filesystem::path& dataFile)>;

// The observer of a run nobody watches: never cancelled, and it lets an output replace a data file
// only when `mayOverwrite` says so.
class UnwatchedConversion final : public ConversionObserver {
public:
    explicit UnwatchedConversion(OverwriteQuestion mayOverwrite = {})
        : mayOverwrite_(std::move(mayOverwrite)) {}
    void Report(std::int64_t, std::int64_t) override {}
    bool Cancelled() const override { return false; }
    bool MayOverwriteDataFile(const std::filesystem::path& dataFile) override {
        return mayOverwrite_ && mayOverwrite_(dataFile);
    }

private:
    OverwriteQuestion mayOverwrite_;
};

// What a conversion run tells the user at its end.
struct ConversionReport {
    // The securities written.
    std::size_t converted = 0;
    // The symbols passed over, each with the reason.
    SkippedSymbols skipped;
    // Remarks on securities that were converted ("3 unreadable lines skipped in MSFT.csv").
    std::vector<std::string> notes;
    // The run stopped at a cancel: the securities after the last one converted were not looked at.
    bool cancelled = false;
};

// One way of converting security data files into the files of a charting program. A run converts
// the symbols in order into `target`, reporting after each security and looking at the cancel
// before the next; every output it leaves is whole, either as it was before or as this run wrote it.
class Conversion {
public:
    virtual ~Conversion() = default;
    virtual ConversionReport Convert(const SymbolList& symbols, const std::filesystem::path& target,
                                     ConversionObserver& observer) = 0;
};

} // namespace tessaly
