// SPDX-License-Identifier: GPL-3.0-or-later
#include "enginejob.h"

#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/engine/downloader.h"
#include "core/sources/sourcefactory.h"
#include "replaytransport.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tessaly::bench {

namespace {

constexpr int kRecords = 10000;
// Answers per run, so that a run is long enough to time well.
constexpr int kAnswers = 10;

struct Answer {
    std::vector<std::string> lines; // the header, then the records newest first, as the service sends them
    std::chrono::year_month_day first;
    std::optional<std::chrono::year_month_day> last;
};

std::string Price(double value) {
    char buffer[32];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr};
}

// Weekday records to 2026-12-11 whose adjusted close is half the close, so every one is rescaled.
Answer MakeAnswer() {
    Answer answer;
    answer.lines.emplace_back("Date,Open,High,Low,Close,Volume,Adj Close");
    std::mt19937 random(15);
    std::normal_distribution<double> step(0.0, 0.015);
    double close = 40.0;
    int records = 0;
    for (auto date = std::chrono::year(2026) / 12 / 11; records < kRecords; date = PreviousDay(date)) {
        if (IsWeekend(date))
            continue;
        const double open = close * (1.0 + step(random));
        answer.lines.push_back(IsoText(date) + "," + Price(open) + "," + Price(std::max(open, close) * 1.01) +
                               "," + Price(std::min(open, close) * 0.99) + "," + Price(close) + "," +
                               std::to_string(random() % 5000000) + "," + Price(close / 2));
        close = open;
        answer.first = date;
        if (!answer.last)
            answer.last = date;
        ++records;
    }
    return answer;
}

// The least the job needs: the answer's bytes copied once in memory and a file of the engine's size
// written durably (written, synced, renamed into place).
void CopyAndWriteDurably(const Answer& answer, const std::filesystem::path& folder, std::size_t fileSize) {
    std::string copy;
    for (const std::string& line : answer.lines)
        copy.append(line).push_back('\n');
    std::string file(fileSize, 'x');
    std::memcpy(file.data(), copy.data(), std::min(copy.size(), fileSize));
    const std::filesystem::path temporary = folder / "LIMIT.csv.tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()) ||
        ::fdatasync(fd) != 0 || ::close(fd) != 0)
        std::_Exit(1);
    std::filesystem::rename(temporary, folder / "LIMIT.csv");
}

void DownloadAnswers(const Answer& answer, const std::filesystem::path& folder) {
    ReplayTransport replay(answer.lines);
    FixedFolders folders(folder, folder);
    const auto source = MakeQuoteSource(
        SourceKind::Csv, Endpoints{"http://replay/", "http://replay/", "", ""}, SourceSettings{}, replay);
    Downloader engine(*source, folders);
    const auto start = answer.first;
    const auto end = answer.last.value();
    // The first answer fills a new file; the others, the same history sent again, are merged with the
    // stored records day by day and leave the file as it was, though it is written all the same.
    for (int i = 0; i < kAnswers; ++i) {
        const SymbolOutcome outcome =
            engine.DownloadHistory("BENCH", start, end, Periodicity::Daily, WriteMode::NewFile);
        if (outcome.error || !outcome.wroteFrom || outcome.kept != 0)
            std::_Exit(1);
    }
}

// The interpreter the Debian packages of tools/bench-packages.txt serve.
constexpr const char* kPython = "/usr/bin/python3";

// pandas doing the engine's job on the same answers (bench/engine_pandas.py): the answer's bytes
// and a copy of the engine's data file to merge with go below `scratch`. None when python3 or
// pandas is missing.
std::optional<Variant> PandasVariant(const Answer& answer, const std::filesystem::path& scratch,
                                     const std::filesystem::path& engineFile) {
    // Quietly, since a missing pandas only leaves the row without its naive figure.
    if (!RunCommand({kPython, "-c", "try:\n import pandas\nexcept ImportError:\n raise SystemExit(1)"}).ok)
        return std::nullopt;
    const std::filesystem::path folder = scratch / "engine-pandas";
    std::filesystem::create_directories(folder);
    const std::filesystem::path body = folder / "answer.csv";
    std::ofstream output(body, std::ios::binary | std::ios::trunc);
    for (const std::string& line : answer.lines)
        output << line << '\n';
    if (!output.flush())
        return std::nullopt;
    const std::filesystem::path file = folder / "BENCH.csv";
    std::filesystem::copy_file(engineFile, file, std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> command = {kPython, TESSALY_ENGINE_PANDAS, body.string(), file.string(),
                                              std::to_string(kAnswers)};
    return Variant{[] {}, [command] { return RunSelfTimedCommand(command); }};
}

} // namespace

Job EngineJob(const std::filesystem::path& scratch) {
    const std::filesystem::path folder = scratch / "engine";
    std::filesystem::create_directories(folder);
    const auto answer = std::make_shared<Answer>(MakeAnswer());
    // The engine's file, written once, gives the limit's size.
    RunInChild([&] { DownloadAnswers(*answer, folder); });
    const auto fileSize = static_cast<std::size_t>(std::filesystem::file_size(folder / "BENCH.csv"));
    return {"Engine, " + std::to_string(kAnswers) + " answers of 10,000 records",
            {[] {},
             [answer, folder, fileSize] {
                 return RunInChild([&] {
                     for (int i = 0; i < kAnswers; ++i)
                         CopyAndWriteDurably(*answer, folder, fileSize);
                 });
             }},
            PandasVariant(*answer, scratch, folder / "BENCH.csv"),
            {[] {}, [answer, folder] { return RunInChild([&] { DownloadAnswers(*answer, folder); }); }}};
}

} // namespace tessaly::bench
