// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stopsignals.h"

#include <csignal>

namespace tessaly::cli {

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

extern "C" void OnStopSignal(int) {
    stopRequested.store(true);
}

void Install() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a blocking call returns early, so a wait notices the flag soon.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

StopSignals::StopSignals() {
    stopRequested = false;
    Install();
}

const std::atomic<bool>& StopSignals::Flag() {
    return stopRequested;
}

} // namespace tessaly::cli
