// SPDX-License-Identifier: GPL-3.0-or-later
#include "childrun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly::bench {

namespace {

// Waits for the child and reads its peak resident set; a failed child ends the benchmark, as its
// figures would mean nothing.
double WaitForChild(pid_t child, const char* what) {
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_ratios: %s failed\n", what);
        std::exit(1);
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

RunFigures RunInChild(const std::function<void()>& job) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        std::exit(1);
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
    if (::read(pipe[0], &figures.seconds, sizeof figures.seconds) != sizeof figures.seconds)
        figures.seconds = 0;
    ::close(pipe[0]);
    figures.peakMegabytes = WaitForChild(child, "a job");
    return figures;
}

RunFigures RunCommand(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    RunFigures figures;
    figures.peakMegabytes = WaitForChild(child, arguments.front().c_str());
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return figures;
}

} // namespace tessaly::bench
