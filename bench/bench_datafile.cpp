// SPDX-License-Identifier: GPL-3.0-or-later
// The tail reading of a security data file against reading the whole file, on 20 years of daily
// records (about 5,000 lines).
#include "core/datafile/datafile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The file has a fixed name and is truncated, so reruns overwrite it. The day is i%28+1 and the
// year is i/250%100, padded to two digits: i = 0 gives "1-Mar-00" and i = 4999 gives "16-Mar-19".
std::filesystem::path MakeFile() {
    const auto path = std::filesystem::temp_directory_path() / "tessaly-bench-5000.csv";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << tessaly::kSecurityFileHeader;
    for (int i = 0; i < 5000; ++i)
        out << "\r\n"
            << (i % 28 + 1) << "-Mar-" << (i / 250 % 100 < 10 ? "0" : "") << (i / 250 % 100)
            << ",101.25,102.50,100.75,101.90,12345678,101.90";
    return path;
}

const std::filesystem::path& File() {
    // The static means the file is written only on first use and then shared by all three
    // benchmarks.
    static const std::filesystem::path path = MakeFile();
    return path;
}

void LastDateAndTrendFromTheTail(benchmark::State& state) {
    // The file is opened once outside the loop, so the timing covers only the reads.
    tessaly::TextFile file(File());
    for (auto _ : state) {
        benchmark::DoNotOptimize(tessaly::GetLastDate(file));
        benchmark::DoNotOptimize(tessaly::GetTrend(file));
    }
}
BENCHMARK(LastDateAndTrendFromTheTail);

void WholeFileRead(benchmark::State& state) {
    tessaly::TextFile file(File());
    std::string line;
    for (auto _ : state) {
        // The previous iteration left the file at its end, so it is rewound before reading again.
        file.Rewind();
        std::string last;
        while (file.ReadLine(line))
            last.swap(line);
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(WholeFileRead);

void SecurityRowOfOneFile(benchmark::State& state) {
    tessaly::TextFile file(File());
    for (auto _ : state) {
        // The four queries that make up one security row, all on the same open file.
        benchmark::DoNotOptimize(tessaly::GetPeriodicity(file));
        benchmark::DoNotOptimize(tessaly::GetFirstDate(file));
        benchmark::DoNotOptimize(tessaly::GetLastDate(file));
        benchmark::DoNotOptimize(tessaly::GetTrend(file));
    }
}
BENCHMARK(SecurityRowOfOneFile);

} // namespace

BENCHMARK_MAIN();
