// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessaly::bench {

// One run of a job in a process of its own: its time and its peak resident set (getrusage of the
// child), so no run inherits another's memory.
struct RunFigures {
    double seconds = 0;
    double peakMegabytes = 0;
    bool ok = true; // false when the job or the program failed, so its figures mean nothing
};

// Runs `job` in a forked child; the time is taken inside the child, around the job alone.
RunFigures RunInChild(const std::function<void()>& job);
// Runs a program with its standard output thrown away, in `folder`; the time runs from the start of
// the process to its end.
RunFigures RunCommand(const std::vector<std::string>& arguments, const std::filesystem::path& folder = ".");
// Runs a program that times its own work and prints the seconds it took as its standard output, so
// that its start-up is not counted; the figure is that number.
RunFigures RunSelfTimedCommand(const std::vector<std::string>& arguments);

} // namespace tessaly::bench
