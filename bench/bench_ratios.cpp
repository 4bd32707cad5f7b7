// SPDX-License-Identifier: GPL-3.0-or-later
// Every job next to what the hardware allows for it, measured in the same run: the row values of a
// folder against one read of each file's head and tail, `tessaly-cli list` against `wc -l` of the
// same files, the conversions against a durable copy of their input (cp, then sync -f), the download
// engine against copying its answer in memory and writing its file durably, `tessaly-cli check` of
// a whole library against reading its files once (cat), the window's cold start with the Health
// column's kept counts against the one without them. Each figure
// is the median of several runs, the variants of a job taking turns. It reports; it never fails on
// a figure. The library jobs run on two shapes of library, one after the other: few securities with
// long histories (5000 x 5000) and many with short ones (50000 x 250).
//   TESSALY_BENCH_SECURITIES  securities in the generated library (both shapes' own when unset)
//   TESSALY_BENCH_RECORDS     daily records per security (both shapes' own when unset)
//   TESSALY_BENCH_CONVERTED   securities the conversions take, comma-separated counts for rows of
//                             each (1000 at 5000 x 5000, 1000,5000 at 50000 x 250)
//   TESSALY_BENCH_RUNS        runs per variant (5)
//   TESSALY_BENCH_CLI         the tessaly-cli to measure (the one built with it), to compare builds
//   TESSALY_BENCH_ONLY        only the jobs whose title holds one of these texts, comma-separated (all)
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

// A generated library's size, and how many of its securities each conversion row takes.
struct Shape {
    int securities = 0;
    int records = 0;
    std::vector<int> converted;
};

std::vector<int> Counts(const char* text) {
    std::vector<int> counts;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        if (const int count = std::atoi(std::string(rest.substr(0, comma)).c_str()); count > 0)
            counts.push_back(count);
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return counts;
}

// The two shapes, or the one the environment asks for.
std::vector<Shape> Shapes() {
    std::vector<Shape> shapes = {{5000, 5000, {1000}}, {50000, 250, {1000, 5000}}};
    if (std::getenv("TESSALY_BENCH_SECURITIES") != nullptr || std::getenv("TESSALY_BENCH_RECORDS") != nullptr)
        shapes = {{Setting("TESSALY_BENCH_SECURITIES", 500), Setting("TESSALY_BENCH_RECORDS", 5000), {1000}}};
    const char* converted = std::getenv("TESSALY_BENCH_CONVERTED");
    for (Shape& shape : shapes) {
        if (converted != nullptr && !Counts(converted).empty())
            shape.converted = Counts(converted);
        for (int& count : shape.converted)
            count = std::min(count, shape.securities);
        std::sort(shape.converted.begin(), shape.converted.end());
        shape.converted.erase(std::unique(shape.converted.begin(), shape.converted.end()),
                              shape.converted.end());
    }
    return shapes;
}

void MeasureShape(const Shape& shape, const std::filesystem::path& scratch, int runs) {
    const std::filesystem::path folder = scratch / "shape";
    std::printf("\n%d securities x %d daily records: generating in %s ...\n", shape.securities, shape.records,
                folder.c_str());
    std::fflush(stdout);
    const BenchLibrary library = GenerateLibrary(folder / "library", shape.securities, shape.records, 22);
    // Every child starts from this process's resident set: what the generation freed goes back first.
    ::malloc_trim(0);
    std::printf("%.0f MB; %u cores; medians of %d runs; peak RSS of Tessaly's runs\n\n",
                static_cast<double>(library.bytes) / 1e6, std::thread::hardware_concurrency(), runs);
    PrintTableHeader();
    for (const Job& job : LibraryJobs(library, folder, shape.converted))
        MeasureAndPrint(job, runs);
    // The check of a whole library is the one job whose cost grows with both the files and their lengths.
    MeasureAndPrint(CheckJob(library, shape.records), runs);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

int main() {
    const int runs = Setting("TESSALY_BENCH_RUNS", 5);
    const std::filesystem::path scratch = MakeScratchFolder();
    // tessaly-cli reads and writes its settings here, not in the user's.
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    // The window's cold start runs without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const Shape& shape : Shapes())
        MeasureShape(shape, scratch, runs);

    std::printf("\nThe download engine\n\n");
    PrintTableHeader();
    MeasureAndPrint(EngineJob(scratch), runs);

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
