// SPDX-License-Identifier: GPL-3.0-or-later
// The ASCII conversion of 1,000 securities of 5,000 daily records each (about 250 MB), against `cat`
// of the same files to /dev/null (from the page cache) and a read of them from the disk itself.
#include "core/convert/asciiconverter.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every file gets the same kRecords lines, so the library holds kSecurities identical files and
// its size is kSecurities times one file's size.
constexpr int kSecurities = 1000;
constexpr int kRecords = 5000;

// Shared state that MakeLibrary fills once before any benchmark runs. root is the temporary folder
// that main removes at the end, and bytes is the total written, which SetRate turns into MB/s.
struct Library {
    fs::path root;
    fs::path input;
    fs::path output;
    std::vector<std::string> symbols;
    std::uintmax_t bytes = 0;
};

// The function-local static gives MakeLibrary, every benchmark and main the same instance.
Library& TheLibrary() {
    static Library library;
    return library;
}

// Weekdays from 2 January 2007 on, each with its own prices, the layout the quote download writes.
std::string SecurityContent() {
    // The header comes first, and each record is preceded by "\r\n", so the content ends without a
    // line break. close repeats every 997 records: i = 0 gives 50.00, i = 996 gives 179.48, and i
    // = 997 gives 50.00 again.
    std::string content(tessaly::kSecurityFileHeader);
    std::chrono::year_month_day date = std::chrono::year(2007) / 1 / 2;
    char line[128];
    for (int i = 0; i < kRecords; ++i) {
        // Weekends are skipped before the record is formatted, so every record falls on a weekday.
        // The date still advances after each record.
        while (tessaly::IsWeekend(date))
            date = tessaly::NextDay(date);
        const double close = 50.0 + (i % 997) * 0.13;
        std::snprintf(line, sizeof line, "\r\n%s,%.2f,%.2f,%.2f,%.2f,%d,%.2f",
                      tessaly::StoredText(date).c_str(), close - 0.4, close + 0.9, close - 1.1, close,
                      1000000 + i * 37, close);
        content += line;
        date = tessaly::NextDay(date);
    }
    return content;
}

void MakeLibrary() {
    Library& library = TheLibrary();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created folder's
    // name. Without the folder no benchmark can run, hence the abort.
    std::string pattern = (fs::temp_directory_path() / "tessaly-bench-ascii-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    library.root = pattern;
    library.input = library.root / "data";
    library.output = library.root / "out";
    fs::create_directory(library.input);
    fs::create_directory(library.output);
    // The content is built once and written to every file.
    const std::string content = SecurityContent();
    for (int i = 0; i < kSecurities; ++i) {
        char symbol[16];
        // %04d gives S0000 through S0999, so the names sort in creation order.
        std::snprintf(symbol, sizeof symbol, "S%04d", i);
        library.symbols.emplace_back(symbol);
        // The temporary stream is flushed and closed at the end of this statement, so each file is
        // complete before the next one is written.
        std::ofstream(library.input / (library.symbols.back() + ".csv"), std::ios::binary) << content;
        library.bytes += content.size();
    }
}

void SetRate(benchmark::State& state) {
    // The counter divides the total megabytes over all iterations by the elapsed time. For
    // example, 250 MB over 2 iterations is 500 MB divided by the time of both.
    const double megabytes = static_cast<double>(TheLibrary().bytes) / 1e6;
    state.counters["MB/s"] =
        benchmark::Counter(megabytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ConvertToAscii(benchmark::State& state) {
    const Library& library = TheLibrary();
    const tessaly::ConversionOption option; // the defaults: date, open, high, low, close, volume
    for (auto _ : state) {
        const tessaly::SkippedSymbols skipped =
            tessaly::ConvertSymbols(library.symbols, library.input, library.output, option);
        // A non-empty result marks the whole benchmark as failed rather than reporting a
        // misleading rate.
        if (!skipped.empty())
            state.SkipWithError("a security was skipped");
    }
    SetRate(state);
}
// UseRealTime measures wall time, so time spent waiting on the disk is counted, not only CPU time.
BENCHMARK(ConvertToAscii)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// All securities into one file with the symbol column: the streaming itself, without the cost of
// creating and syncing 1,000 files.
void ConvertToOneFile(benchmark::State& state) {
    const Library& library = TheLibrary();
    tessaly::ConversionOption option;
    option.singleFile = true;
    option.symbol = true;
    for (auto _ : state) {
        if (!tessaly::ConvertSymbols(library.symbols, library.input, library.output, option).empty())
            state.SkipWithError("a security was skipped");
    }
    SetRate(state);
}
BENCHMARK(ConvertToOneFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void CatToDevNull(benchmark::State& state) {
    // The path is single-quoted so spaces in it survive the shell, and the glob stays outside the
    // quotes so it expands.
    const std::string command = "cat '" + TheLibrary().input.string() + "'/*.csv > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cat failed");
    }
    SetRate(state);
}
BENCHMARK(CatToDevNull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same files read past the page cache (O_DIRECT), in 1 MiB blocks: the speed of the disk itself.
void ReadFromDisk(benchmark::State& state) {
    // The buffer is aligned to 4096 bytes because O_DIRECT reads generally require aligned
    // buffers.
    constexpr std::size_t kBlock = 1 << 20;
    void* memory = nullptr;
    if (posix_memalign(&memory, 4096, kBlock) != 0)
        std::abort();
    char* block = static_cast<char*>(memory);
    const Library& library = TheLibrary();
    for (auto _ : state) {
        for (const std::string& symbol : library.symbols) {
            const int fd = ::open((library.input / (symbol + ".csv")).c_str(), O_RDONLY | O_DIRECT);
            // open fails on file systems that refuse O_DIRECT. break leaves only the loop over
            // files.
            if (fd < 0) {
                state.SkipWithError("the file system does not read past the page cache");
                break;
            }
            // Reads until end of file (0) or an error (-1), and the data is discarded.
            while (::read(fd, block, kBlock) > 0) {
            }
            ::close(fd);
        }
    }
    std::free(memory);
    SetRate(state);
}
BENCHMARK(ReadFromDisk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MakeLibrary();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    // This overload of remove_all reports failure in error instead of throwing, so main still
    // returns 0.
    fs::remove_all(TheLibrary().root, error);
    return 0;
}
