// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "childrun.h"

#include <functional>
#include <optional>
#include <string>

namespace tessaly::bench {

// One way of doing a job: `prepare` (not timed) sets up its run, `run` does it in a child process.
struct Variant {
    std::function<void()> prepare = [] {};
    std::function<RunFigures()> run;
};

// A job measured three ways: the hardware's limit (the least I/O the job needs, done by a minimal
// loop or a system tool), the naive way (line by line), where there is one, and Tessaly.
struct Job {
    std::string title;
    Variant limit;
    std::optional<Variant> naive;
    Variant tessaly;
};

struct JobFigures {
    double limit = 0;
    std::optional<double> naive;
    double tessaly = 0;
    double tessalyPeakMegabytes = 0;
    bool ok = true; // false when a run of any variant failed
};

// Runs each variant `runs` times, taking turns, and keeps the medians.
JobFigures MeasureJob(const Job& job, int runs);
void PrintTableHeader();
void PrintJobRow(const Job& job, const JobFigures& figures);

} // namespace tessaly::bench
