// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchjob.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tessaly::bench {

namespace {

// values is taken by value, so sorting leaves the caller's vector untouched. An even count
// averages the middle two: {1, 2, 3, 4} gives 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The seconds come from run alone, so the time spent in prepare is never part of the figure. A
// failure sticks in figures.ok.
double RunVariant(const Variant& variant, JobFigures& figures) {
    variant.prepare();
    const RunFigures run = variant.run();
    figures.ok = figures.ok && run.ok;
    return run.seconds;
}

} // namespace

JobFigures MeasureJob(const Job& job, int runs) {
    std::vector<double> limit;
    std::vector<double> naive;
    std::vector<double> tessaly;
    JobFigures figures;
    // A job that fails once is not run again: its figures would mean nothing.
    for (int run = 0; run < runs && figures.ok; ++run) {
        limit.push_back(RunVariant(job.limit, figures));
        if (job.naive)
            naive.push_back(RunVariant(*job.naive, figures));
        // Runs inline rather than through RunVariant to get the peak memory as well. The peak is
        // the largest over all runs, not a median.
        job.tessaly.prepare();
        const RunFigures ours = job.tessaly.run();
        figures.ok = figures.ok && ours.ok;
        tessaly.push_back(ours.seconds);
        figures.tessalyPeakMegabytes = std::max(figures.tessalyPeakMegabytes, ours.peakMegabytes);
    }
    // After an early failure the medians cover fewer runs, but PrintJobRow then prints only
    // "failed".
    figures.limit = Median(limit);
    if (job.naive)
        figures.naive = Median(naive);
    figures.tessaly = Median(tessaly);
    return figures;
}

void PrintTableHeader() {
    std::printf("%-44s %9s %9s %9s %14s %14s %9s\n", "Job", "limit s", "naive s", "Tessaly s",
                "Tessaly/limit", "naive/Tessaly", "peak MB");
}

void PrintJobRow(const Job& job, const JobFigures& figures) {
    if (!figures.ok) {
        std::printf("%-44s failed\n", job.title.c_str());
        std::fflush(stdout);
        return;
    }
    // A job without a naive variant prints "-" in both naive columns.
    char naive[16] = "-";
    char speedUp[16] = "-";
    if (figures.naive) {
        std::snprintf(naive, sizeof naive, "%.3f", *figures.naive);
        std::snprintf(speedUp, sizeof speedUp, "%.1fx", *figures.naive / figures.tessaly);
    }
    // Tessaly/limit of 2.0 s over 0.5 s prints 4.00x; naive/Tessaly of 3.0 s over 2.0 s prints
    // 1.5x.
    std::printf("%-44s %9.3f %9s %9.3f %13.2fx %14s %9.1f\n", job.title.c_str(), figures.limit, naive,
                figures.tessaly, figures.tessaly / figures.limit, speedUp, figures.tessalyPeakMegabytes);
    std::fflush(stdout);
}

} // namespace tessaly::bench
