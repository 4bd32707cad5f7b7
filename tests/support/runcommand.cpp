// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/runcommand.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace tessaly::test {

CommandRun RunCommand(const std::string& commandLine) {
    CommandRun run;
    // popen runs the line through /bin/sh and captures only standard output.
    FILE* pipe = popen(commandLine.c_str(), "r");
    // When popen fails, status stays -1 and out stays empty.
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    // Reading runs to end of file, so this returns only once the command closes its output.
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    // A command ended by a signal reports -1 rather than a status.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

CommandRun RunCli(const std::string& cli, const std::string& arguments, bool withStandardError,
                  const std::string& environment) {
    // Assignments placed before the command set those variables for that command alone.
    std::string commandLine = environment.empty() ? std::string{} : environment + " ";
    // The program path is single-quoted so that blanks in it keep it one word. `arguments` goes in
    // as given, so the caller quotes them.
    commandLine += "'" + cli + "' " + arguments + (withStandardError ? " 2>&1" : " 2>/dev/null");
    return RunCommand(commandLine);
}

} // namespace tessaly::test
