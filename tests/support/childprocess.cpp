// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/childprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

// The process's environment array, declared by POSIX for programs to use directly.
extern char** environ;

namespace tessaly::test {

// Inherited variables are added only when no given variable sets the same name. The name keeps its
// '=', so "HOME=" matches "HOME=/x" but not "HOMEDIR=/y". Comparing only against the first `given`
// entries keeps the copied variables out of the match.
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment) {
    const std::size_t given = environment.size();
    for (char** each = environ; *each; ++each) {
        const std::string_view variable = *each;
        const std::string_view name = variable.substr(0, variable.find('=') + 1);
        if (std::none_of(environment.begin(), environment.begin() + static_cast<std::ptrdiff_t>(given),
                         [name](const std::string& set) { return set.starts_with(name); }))
            environment.emplace_back(variable);
    }
    // The pointers refer to the buffers of the by-value vectors, which stay alive until
    // posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both standard output and standard error go to /dev/null.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    const int error = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    // Returns -1 for an invalid pid, a failed waitpid, or a process ended by a signal.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace tessaly::test
