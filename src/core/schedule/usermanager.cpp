// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/usermanager.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// The process environment from POSIX, handed unchanged to the child.
extern char** environ;

namespace tessaly {

UserManager::UserManager(std::string program)
    : program_(std::move(program)) {}

std::string UserManager::DefaultProgram() {
    // A set, non-empty TESSALY_SYSTEMCTL wins; otherwise "systemctl" is used, which posix_spawnp
    // looks up on PATH.
    const char* program = std::getenv("TESSALY_SYSTEMCTL");
    return program != nullptr && program[0] != '\0' ? program : "systemctl";
}

bool UserManager::Runs() const {
    // Run quietly, so nothing reaches the user; only the exit status is used.
    return Spawn({"show-environment"}, true) == 0;
}

int UserManager::Run(const std::vector<std::string>& arguments) const {
    return Spawn(arguments, false);
}

// A quiet run sends the program's output and messages to /dev/null.
int UserManager::Spawn(const std::vector<std::string>& arguments, bool quiet) const {
    std::vector<std::string> words{program_, "--user"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers point into `words`, which lives until the spawn returns; the list ends with the
    // null entry that argv needs.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        // The order matters: stdout is opened on /dev/null first, then stderr is duplicated from
        // it, so both are silenced.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        // What systemctl says is a message, not this program's output.
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    pid_t child = 0;
    const int started = posix_spawnp(&child, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure gives -1.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child that was killed by a signal also gives -1, the same as a spawn failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tessaly
