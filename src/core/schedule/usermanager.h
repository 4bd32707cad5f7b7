// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace tessaly {

// The user's systemd manager, reached through `systemctl --user`. The program is the one named by
// the TESSALY_SYSTEMCTL environment variable when that is set, so that tests never touch the real
// manager, else systemctl found on PATH.
class UserManager {
public:
    explicit UserManager(std::string program = DefaultProgram());

    static std::string DefaultProgram();
    const std::string& Program() const { return program_; }

    // Whether a user manager answers (`systemctl --user show-environment` succeeds).
    bool Runs() const;
    // Runs `systemctl --user ARGUMENTS...` and waits for it; its exit status, -1 when it could not be
    // started or did not exit normally. Its messages go to this program's standard error.
    int Run(const std::vector<std::string>& arguments) const;

private:
    int Spawn(const std::vector<std::string>& arguments, bool quiet) const;

    std::string program_;
};

} // namespace tessaly
