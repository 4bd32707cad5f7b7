// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/engine/symboloutcome.h"

#include <string_view>

namespace tessaly {

// The open download dialog as a download run uses it: the run reads the overwrite choice anew for
// every security, shows where it is, and pauses between securities so that the dialog can take
// a click on Cancel (which then sets the engine's abort flag). Each call does nothing unless an
// observer shows it; one that shows nothing is the run without a dialog.
class DownloadObserver {
public:
    virtual ~DownloadObserver() = default;

    // The "Overwrite all records" choice as it is now.
    virtual bool OverwriteAllRecords() const { return false; }
    virtual void SetCurrentSymbol(std::string_view symbol) { (void)symbol; }
    virtual void SetElapsedTime(std::string_view text) { (void)text; }
    virtual void SetRemainingTime(std::string_view text) { (void)text; }
    virtual void SetProgressRange(int lower, int upper) { (void)lower, (void)upper; }
    virtual void SetProgressPosition(int position) { (void)position; }
    // The pause between securities: lets pending window events through.
    virtual void PauseBetweenSecurities() {}
    // The busy cursor: shown at the start of the run and again after each pause; the cursor it
    // replaced first comes back at the end.
    virtual void ShowWaitCursor() {}
    virtual void RestoreCursor() {}
    // The symbol a run starts on, counted from 1 among all the symbols of the run.
    virtual void StartSymbol(int number, int total, std::string_view symbol) {
        (void)number, (void)total, (void)symbol;
    }
    // A symbol the run could not bring up to date: a failure, or a symbol the source does not know.
    virtual void SymbolFailed(const SymbolOutcome& outcome) { (void)outcome; }
    // A symbol brought up to date (or found without new data) whose answer had bars that could not
    // be stored, or whose file had damaged lines that went to the health journal.
    virtual void SymbolNoted(const SymbolOutcome& outcome) { (void)outcome; }
    // The error that stops the run or keeps it from starting (the folder held by another run, the
    // report that cannot be written, a full disk), as it happens; the run's result carries it too.
    virtual void RunFailed(std::string_view error) { (void)error; }
};

} // namespace tessaly
