// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/symbolmarkets.h"
#include "core/engine/changedfilescheck.h"

namespace tessaly {

// The health check a run gives the files it changed, for the holes it may have left: days the
// source did not send, or sent bars for that could not be stored. The files are checked together
// (so that the securities of one market vouch for each other's closures), the folder's confirmed
// holes left out, and each file keeps the holes that reach the first day the run wrote into it or
// later. The other kinds of finding are judged on the whole history, which a check reads.
class FindingsAfterRun final : public ChangedFilesCheck {
public:
    // `markets`, when given, are the symbol database's, asked before a symbol's form.
    explicit FindingsAfterRun(const SymbolMarkets* markets = nullptr)
        : markets_(markets) {}

    void NoteFindings(const std::filesystem::path& folder, std::vector<SymbolOutcome>& outcomes) override;

private:
    const SymbolMarkets* markets_;
};

} // namespace tessaly
