// SPDX-License-Identifier: GPL-3.0-or-later
// Adding 1,000 securities of 5,000 records each into a new MetaStock folder, against writing the same
// bytes sequentially into as many files.
#include "core/metastock/datafile.h"
#include "core/metastock/metalib.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSecurities = 1000;
constexpr int kRecords = 5000;

// The process id keeps concurrent runs apart, and remove_all clears anything left from a failed
// run.
std::filesystem::path FreshFolder(const char* name) {
    const auto folder =
        std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

// Each field rises by one per record: i = 0 gives the prices 10, 11, 9 and 10.5, and i = 1 gives
// 11, 12, 10 and 11.5.
std::vector<tessaly::DataRecord> Records() {
    std::vector<tessaly::DataRecord> records(kRecords);
    for (int i = 0; i < kRecords; ++i)
        records[static_cast<std::size_t>(i)] = {1050101 + i, 10.0f + i, 11.0f + i, 9.0f + i,
                                                10.5f + i,   1000.0f,   0};
    return records;
}

// Order for each security: add, find, append, read the first and last dates, close, then update
// the dates. The dates are read while the security is still open. Any failure ends the process,
// since later figures would mean nothing.
void BM_AddSecuritiesToNewFolder(benchmark::State& state) {
    const auto records = Records();
    for (auto _ : state) {
        const auto folder = FreshFolder("bench-metastock-");
        tessaly::MetaLib library;
        if (!library.CreateFolder(folder) || !library.OpenFolder(folder))
            std::_Exit(1);
        for (int i = 0; i < kSecurities; ++i) {
            const std::string symbol = "S" + std::to_string(i);
            const bool added = library.AddSecurity(symbol, symbol, tessaly::Periodicity::Daily) &&
                               library.FindSecurity(symbol) && library.AppendRecords(records);
            const auto first = library.FirstRecordDate();
            const auto last = library.LastRecordDate();
            library.CloseSecurity();
            if (!added || !first || !last ||
                !library.UpdateSecurityDates(symbol, first.Value(), last.Value(),
                                             tessaly::Periodicity::Daily))
                std::_Exit(1);
        }
        library.CloseFolder();
        // Deleting the folder is kept out of the timing.
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    // 1000 × 5001 × 28 = 140,028,000 bytes counted per iteration, the same figure the sequential
    // benchmark reports.
    state.SetBytesProcessed(state.iterations() * kSecurities * (kRecords + 1) * 28);
}

void BM_WriteSameBytesSequentially(benchmark::State& state) {
    // Each data file gets 5001 × 28 = 140,028 bytes. That is enough to also supply the 49,152
    // bytes written to EMASTER.
    const std::vector<char> bytes((kRecords + 1) * 28, 'x');
    for (auto _ : state) {
        const auto folder = FreshFolder("bench-sequential-");
        std::filesystem::create_directory(folder);
        for (int i = 0; i < kSecurities; ++i) {
            std::ofstream out(folder / ("F" + std::to_string(i + 1) + ".DAT"), std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream master(folder / "MASTER", std::ios::binary);
        master.write(bytes.data(), 53 * 256);
        std::ofstream emaster(folder / "EMASTER", std::ios::binary);
        emaster.write(bytes.data(), 192 * 256);
        // Closing explicitly flushes both files inside the timed part, before PauseTiming.
        master.close();
        emaster.close();
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kSecurities * (kRecords + 1) * 28);
}

BENCHMARK(BM_AddSecuritiesToNewFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteSameBytesSequentially)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
