// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

namespace tessaly::cli {

// SIGINT and SIGTERM while a command runs: the handlers only set a flag, which the download engine
// reads between its steps, so that it can finish or leave the file it is writing and write its
// report. The handlers stay for the rest of the process: once a command's work is done only its exit
// is left, and a signal that comes then, too late to stop anything, must not turn a finished run into
// one ended by the signal.
class StopSignals {
public:
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Set once either signal arrived.
    static const std::atomic<bool>& Flag();
};

} // namespace tessaly::cli
