// SPDX-License-Identifier: GPL-3.0-or-later
// Every job next to what the hardware allows for it, measured in the same run: the row values of a
// folder against one read of each file's head and tail, `tessaly-cli list` against `wc -l` of the
// same files, the conversions against a durable copy of their input (cp, then sync -f), the download
// engine against copying its answer in memory and writing its file durably, `tessaly-cli check` of
// a whole library against reading its files once (cat), the window's cold start with the Health
// column's kept counts against the one without them. Each figure
// is the median of several runs, the variants of a job taking turns. It reports; it never fails on
// a figure.
//   TESSALY_BENCH_SECURITIES  securities in the generated library (500)
//   TESSALY_BENCH_RECORDS     daily records per security (5000)
//   TESSALY_BENCH_CONVERTED   securities the conversions take (at most 1000)
//   TESSALY_BENCH_RUNS        runs per variant (5)
//   TESSALY_BENCH_CLI         the tessaly-cli to measure (the one built with it), to compare builds
//   TESSALY_BENCH_ONLY        only the jobs whose title holds one of these texts, comma-separated (all)
//   TESSALY_BENCH_CHECK_SHAPES the libraries `check` is measured on, each generated for it alone, as
//                             SECURITIESxRECORDS, comma-separated (5000x5000,50000x250)
#include "benchjob.h"
#include "benchlibrary.h"
#include "enginejob.h"
#include "libraryjobs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

using namespace tessaly::bench;

int Setting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

std::filesystem::path MakeScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("bench_ratios: mkdtemp");
        std::exit(1);
    }
    return pattern;
}

// Whether a job is measured: TESSALY_BENCH_ONLY picks the jobs whose title holds one of its texts,
// separated by commas.
bool Chosen(const Job& job) {
    const char* only = std::getenv("TESSALY_BENCH_ONLY");
    if (only == nullptr)
        return true;
    std::string_view texts = only;
    for (;;) {
        const std::size_t comma = std::min(texts.find(','), texts.size());
        if (job.title.find(texts.substr(0, comma)) != std::string::npos)
            return true;
        if (comma == texts.size())
            return false;
        texts.remove_prefix(comma + 1);
    }
}

void MeasureAndPrint(const Job& job, int runs) {
    if (Chosen(job))
        PrintJobRow(job, MeasureJob(job, runs));
}

struct Shape {
    int securities = 0;
    int records = 0;
};

// The shapes of TESSALY_BENCH_CHECK_SHAPES, "5000x5000,50000x250" when it is not set; a malformed
// one is left out.
std::vector<Shape> CheckShapes() {
    const char* text = std::getenv("TESSALY_BENCH_CHECK_SHAPES");
    std::string_view shapes = text != nullptr ? text : "5000x5000,50000x250";
    std::vector<Shape> result;
    while (!shapes.empty()) {
        const std::size_t comma = std::min(shapes.find(','), shapes.size());
        const std::string shape(shapes.substr(0, comma));
        Shape read;
        if (std::sscanf(shape.c_str(), "%dx%d", &read.securities, &read.records) == 2 &&
            read.securities > 0 && read.records > 0)
            result.push_back(read);
        shapes.remove_prefix(std::min(comma + 1, shapes.size()));
    }
    return result;
}

// `check` on a library of each shape, generated for it and removed after; the check of a whole
// library is the one job whose cost grows with both the files and their lengths.
void MeasureChecks(const std::filesystem::path& scratch, int runs) {
    for (const Shape& shape : CheckShapes()) {
        if (!Chosen(Job{CheckJobTitle(shape.securities, shape.records), {}, {}, {}}))
            continue;
        const std::filesystem::path folder =
            scratch / ("check-" + std::to_string(shape.securities) + "x" + std::to_string(shape.records));
        const BenchLibrary library = GenerateLibrary(folder, shape.securities, shape.records, 23);
        ::malloc_trim(0);
        MeasureAndPrint(CheckJob(library, shape.records), runs);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace

int main() {
    const int securities = Setting("TESSALY_BENCH_SECURITIES", 500);
    const int records = Setting("TESSALY_BENCH_RECORDS", 5000);
    const int runs = Setting("TESSALY_BENCH_RUNS", 5);
    const int converted = std::min(securities, Setting("TESSALY_BENCH_CONVERTED", 1000));

    const std::filesystem::path scratch = MakeScratchFolder();
    // tessaly-cli reads and writes its settings here, not in the user's.
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    // The window's cold start runs without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("Generating %d securities x %d daily records in %s ...\n", securities, records,
                scratch.c_str());
    std::fflush(stdout);
    const BenchLibrary library = GenerateLibrary(scratch / "library", securities, records, 22);
    // Every child starts from this process's resident set: what the generation freed goes back first.
    ::malloc_trim(0);
    std::printf("%.0f MB; %u cores; medians of %d runs; peak RSS of Tessaly's runs\n\n",
                static_cast<double>(library.bytes) / 1e6, std::thread::hardware_concurrency(), runs);

    PrintTableHeader();
    for (const Job& job : LibraryJobs(library, scratch, converted))
        MeasureAndPrint(job, runs);
    MeasureAndPrint(EngineJob(scratch), runs);
    MeasureChecks(scratch, runs);

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
