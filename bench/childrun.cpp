// SPDX-License-Identifier: GPL-3.0-or-later
#include "childrun.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly::bench {

namespace {

// Waits for the child and reads its peak resident set and whether it succeeded.
void WaitForChild(pid_t child, RunFigures& figures) {
    int status = 0;
    rusage usage{};
    // Succeeds only when wait4 reaps this child and the child exited with status 0; death by a
    // signal fails.
    figures.ok = ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // ru_maxrss is in kilobytes on Linux, so 2048 gives 2 MB.
    figures.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The pointers point into `arguments`, which must outlive this vector; execvp needs the
    // closing null pointer.
    argv.push_back(nullptr);
    return argv;
}

std::string ReadAll(int fd) {
    std::string text;
    char block[256];
    // Reads until end of file or an error; end of file comes once every write end of the pipe is
    // closed.
    for (ssize_t size; (size = ::read(fd, block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(size));
    return text;
}

} // namespace

RunFigures RunInChild(const std::function<void()>& job) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {0, 0, false};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const auto start = std::chrono::steady_clock::now();
        job();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool written = ::write(pipe[1], &seconds, sizeof seconds) == sizeof seconds;
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    RunFigures figures;
    // If the child died before writing, the read sees end of file and the time stays 0;
    // WaitForChild then marks the run as failed.
    if (::read(pipe[0], &figures.seconds, sizeof figures.seconds) != sizeof figures.seconds)
        figures.seconds = 0;
    ::close(pipe[0]);
    WaitForChild(child, figures);
    return figures;
}

RunFigures RunCommand(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    std::vector<char*> argv = ArgumentVector(arguments);
    std::fflush(nullptr);
    // The clock starts before fork and stops after the wait, so fork, exec, start-up and exit are
    // all counted.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        // Relative paths in the arguments resolve against `folder`, since the child changes into
        // it before exec; 127 marks a failed set-up or exec.
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    RunFigures figures;
    WaitForChild(child, figures);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return figures;
}

RunFigures RunSelfTimedCommand(const std::vector<std::string>& arguments) {
    std::vector<char*> argv = ArgumentVector(arguments);
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {0, 0, false};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (::dup2(pipe[1], STDOUT_FILENO) < 0)
            ::_exit(127);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    // Reads all output before waiting, so a child that fills the pipe is never left blocked.
    const std::string output = ReadAll(pipe[0]);
    ::close(pipe[0]);
    RunFigures figures;
    WaitForChild(child, figures);
    // Parses the leading number, so output of 0.8421 followed by a newline gives 0.8421; empty or
    // non-numeric output fails the run.
    const auto [end, error] = std::from_chars(output.data(), output.data() + output.size(), figures.seconds);
    figures.ok = figures.ok && error == std::errc() && end != output.data();
    return figures;
}

} // namespace tessaly::bench
