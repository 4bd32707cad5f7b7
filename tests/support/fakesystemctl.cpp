// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakesystemctl.h"

#include <sstream>

namespace tessaly::test {

FakeSystemctl::FakeSystemctl(bool managerRuns, const std::string& failing)
    : program_(folder_ / "systemctl") {
    // The log lies beside the script in the temporary folder. Each call appends "$*", its
    // arguments joined by blanks, as one line.
    const std::string log = (folder_ / "calls").string();
    // The script tests $2 because $1 is --user. show-environment exits 0 or 1 by managerRuns, and
    // the command named by `failing` exits 1. With `failing` empty, only an empty second argument
    // matches it.
    WriteFile(program_, "#!/bin/sh\n"
                        "echo \"$*\" >> '" +
                            log +
                            "'\n"
                            "[ \"$2\" = show-environment ] && exit " +
                            (managerRuns ? "0" : "1") +
                            "\n"
                            "[ \"$2\" = '" +
                            failing +
                            "' ] && exit 1\n"
                            "exit 0\n");
    // owner_all sets the mode to read, write and execute for the owner only, so the script can be
    // run as a program.
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
}

std::vector<std::string> FakeSystemctl::Calls() const {
    std::error_code error;
    // No call yet means no log file. The error_code overload keeps exists from throwing.
    if (!std::filesystem::exists(folder_ / "calls", error))
        return {};
    std::istringstream lines(ReadFile(folder_ / "calls"));
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    return calls;
}

} // namespace tessaly::test
