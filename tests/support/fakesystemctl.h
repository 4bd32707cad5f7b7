// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/tempfolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {

// A stand-in for systemctl: a small script that records the arguments of each call, one line per
// call, and answers `--user show-environment` as a running user manager does or as a missing one
// does. The other calls succeed unless `failing` names their first word after --user.
class FakeSystemctl {
public:
    explicit FakeSystemctl(bool managerRuns, const std::string& failing = {});

    const std::filesystem::path& Program() const { return program_; }
    // The calls so far, each as its arguments joined by blanks ("--user daemon-reload").
    std::vector<std::string> Calls() const;

private:
    TempFolder folder_;
    std::filesystem::path program_;
};

} // namespace tessaly::test
