// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/lockkeys.h"

#include <fstream>
#include <string>
#include <system_error>

namespace tessaly {

namespace {

// An empty or false state takes the LED's value and a true state stays true, so one lit LED among
// several keyboards sets the lock on: with two caps-lock LEDs, the first unlit and the second lit,
// the state goes empty, then false, then true.
void Merge(std::optional<bool>& state, bool lit) {
    state = state.value_or(false) || lit;
}

} // namespace

LockKeyStates ReadLockLeds(const std::filesystem::path& ledsFolder) {
    LockKeyStates states;
    std::error_code error;
    // The error_code form keeps a missing or unreadable folder from throwing: the loop then never
    // runs and every state stays empty, and an error partway through ends the loop with what was
    // read so far.
    for (std::filesystem::directory_iterator entry(ledsFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The last "::" splits the name, so "input3::capslock" gives "capslock"; names without
        // "::" are skipped.
        const auto separator = name.rfind("::");
        if (separator == std::string::npos)
            continue;
        const std::string function = name.substr(separator + 2);
        std::optional<bool>* state = function == "capslock"     ? &states.capsLock
                                     : function == "numlock"    ? &states.numLock
                                     : function == "scrolllock" ? &states.scrollLock
                                                                : nullptr;
        if (!state)
            continue;
        std::ifstream brightness(entry->path() / "brightness");
        int value = 0;
        // A missing or non-numeric brightness file leaves the state as it was, so that LED counts
        // neither as lit nor as known.
        if (!(brightness >> value))
            continue;
        Merge(*state, value > 0);
    }
    return states;
}

} // namespace tessaly
