// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/symbollist.h"
#include "core/engine/barcheck.h"
#include "core/sources/quotesource.h"

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessaly {

// What became of one security in a run, from the worst to the best; the report lists failures
// first in this order.
enum class OutcomeKind { Failed, InvalidSymbol, Cancelled, NotReached, NoNewData, Updated };

// A data file the engine could not write.
struct WriteError {
    // The file's name, without its folder.
    std::string file{};
    // The errno value of the failed write; 0 when there was none.
    int number = 0;

    bool operator==(const WriteError&) const = default;
};

// A data file that is no regular file (a FIFO, a device, a socket), which the engine neither reads
// nor replaces.
struct UnusualFile {
    // The file's name, without its folder.
    std::string file{};

    bool operator==(const UnusualFile&) const = default;
};

// Why a security could not be brought up to date: a source's answer, a write of its data file, a
// data file that is no regular file, or a symbol the engine refuses before asking anyone.
using SymbolError = std::variant<SourceError, WriteError, UnusualFile, SymbolFault>;

// A finding of the health check of a data file a run changed, in the days the run wrote: its kind as
// the check names it ("hole") and the first and last day it covers.
struct NewFinding {
    std::string kind{};
    std::chrono::year_month_day first{};
    std::chrono::year_month_day last{};

    bool operator==(const NewFinding&) const = default;
};

// What a download did for one security.
struct SymbolOutcome {
    std::string symbol{};
    OutcomeKind kind = OutcomeKind::NoNewData;
    // The records the data file gained or that now read differently (a recent-quote record
    // included); 0 unless the kind is Updated. A record written again as it was is not counted.
    int records = 0;
    // Why the security failed or was cancelled, or why its symbol was refused.
    std::optional<SymbolError> error{};
    // The name of the source that answered; empty when none did.
    std::string source{};
    // The days of the answer whose bars could not be stored, oldest first (see CleanBars).
    std::vector<DroppedBar> dropped{};
    // Stored records of days asked for that the answer did not have, kept as they were.
    int kept = 0;
    // Damaged lines of the data file that lost their place to a bar and went to the health journal.
    int setAside = 0;
    // The first day of the records the run wrote into the data file; nothing when it wrote none.
    std::optional<std::chrono::year_month_day> wroteFrom{};
    // What the check of the changed file found from that day on (see ChangedFilesCheck).
    std::vector<NewFinding> findings{};

    bool operator==(const SymbolOutcome&) const = default;
};

// The words of a write error: "disk full", or "cannot write NAME" with the system's reason.
std::string ReasonText(const WriteError& error);
// "Z.csv: not a regular file".
std::string ReasonText(const UnusualFile& error);
// "not a valid symbol: it holds a blank".
std::string ReasonText(SymbolFault fault);
std::string ReasonText(const SymbolError& error);

// The status the report files and the command line give an outcome: "updated", "no new data",
// "not found" (or why the symbol was refused), "cancelled", "not reached" or the reason of a failure,
// with notes of what the write kept, dropped and set aside when there is any: "updated (5,063
// records; 2 stored days the source does not have were kept)", "updated (1 bad bar dropped: 2024-06-27)",
// and then the findings of the check after the run: "updated (hole on 2026-07-24)".
std::string StatusText(const SymbolOutcome& outcome);

// The count of the outcome's line in the report file: the records gained or changed, -1 for a
// symbol the source does not know.
int ReportCount(const SymbolOutcome& outcome);

} // namespace tessaly
