// SPDX-License-Identifier: GPL-3.0-or-later
// The download engine's own cost for one security of 10,000 daily records (parse, rescale, order,
// write), apart from the transfer: the same answer is fetched from the local fake quote server over
// libcurl (transfer alone), then replayed from memory into DownloadHistory (engine alone), and the two
// are also measured together.
#include "core/base/folders.h"
#include "core/base/messageboxes.h"
#include "core/engine/downloader.h"
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"
#include "replaytransport.h"
#include "support/fakequoteserver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using namespace tessaly;

constexpr int kRecords = 10000;

using bench::ReplayTransport;

// The fake server with 10,000 records (every one of them to be rescaled) and a scratch folder.
struct Setting {
    // The server is started in the constructor and stopped in the destructor, so it lives as long
    // as the Setting.
    test::FakeQuoteServer server;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessaly-bench-download";
    std::string url;
    std::chrono::year_month_day start{};
    std::chrono::year_month_day end{};

    Setting() {
        std::filesystem::create_directories(folder);
        // The history is trimmed to at most kRecords lines.
        auto records = test::SyntheticHistory(std::chrono::year(1987) / 1 / 1,
                                              std::chrono::year(2026) / 12 / 31, 30.0, 7, 0.5);
        records.resize(std::min<std::size_t>(records.size(), kRecords));
        const std::string first = records.front().substr(0, 10);
        const std::string last = records.back().substr(0, 10);
        // Parses the first ten characters as YYYY-MM-DD at offsets 0, 5 and 8. For example,
        // "1987-01-02" becomes year 1987, month 1, day 2.
        const auto dateOf = [](const std::string& iso) {
            return std::chrono::year(std::stoi(iso.substr(0, 4))) /
                   std::chrono::month(static_cast<unsigned>(std::stoi(iso.substr(5, 2)))) /
                   std::chrono::day(static_cast<unsigned>(std::stoi(iso.substr(8, 2))));
        };
        // start and end come from the first and last records, so DownloadHistory asks for exactly
        // the served range.
        start = dateOf(first);
        end = dateOf(last);
        // 'w' matches the g=w in the request URLs and the Weekly periodicity the engine asks for.
        server.SetHistory("BENCH", std::move(records), 'w');
        server.Start();
        url = server.BaseUrl();
    }
    ~Setting() {
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// The static is constructed on first use and destroyed at exit, which stops the server and removes
// the folder.
Setting& TheSetting() {
    static Setting setting;
    return setting;
}

// Reads the whole answer line by line into memory.
std::vector<std::string> FetchLines(HttpTransport& transport, const std::string& url) {
    auto session = transport.OpenSession("MySession");
    auto answer = session->OpenUrl(url);
    std::vector<std::string> lines;
    std::string line;
    while (answer->ReadLine(line))
        lines.push_back(line);
    return lines;
}

void Transfer(benchmark::State& state) {
    Setting& setting = TheSetting();
    CurlTransport transport;
    // EngineAlone uses the same query, so the transfer timed here is the answer the engine
    // replays.
    const std::string url =
        setting.url + "table.csv?s=BENCH&a=00&b=01&c=1900&d=11&e=31&f=2099&g=w&ignore=.csv";
    std::size_t lines = 0;
    // Only the last iteration's count is reported.
    for (auto _ : state)
        lines = FetchLines(transport, url).size();
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(Transfer)->Unit(benchmark::kMillisecond);

void EngineAlone(benchmark::State& state) {
    Setting& setting = TheSetting();
    CurlTransport curl;
    // The answer is fetched once, before the timed loop, so that loop times the engine without the
    // network.
    ReplayTransport replay(FetchLines(
        curl, setting.url + "table.csv?s=BENCH&a=00&b=01&c=1900&d=11&e=31&f=2099&g=w&ignore=.csv"));
    FixedFolders folders(setting.folder, setting.folder);
    const auto source = MakeQuoteSource(
        SourceKind::Csv, Endpoints{"http://replay/", "http://replay/", "", ""}, SourceSettings{}, replay);
    Downloader engine(*source, folders);
    int written = 0;
    // Only the last iteration's record count is reported.
    for (auto _ : state)
        written =
            engine
                .DownloadHistory("BENCH", setting.start, setting.end, Periodicity::Weekly, WriteMode::NewFile)
                .records;
    state.counters["records"] = written;
}
BENCHMARK(EngineAlone)->Unit(benchmark::kMillisecond);

void EngineWithTransfer(benchmark::State& state) {
    Setting& setting = TheSetting();
    CurlTransport transport;
    FixedFolders folders(setting.folder, setting.folder);
    // Both endpoints point at the fake server, so each iteration includes the real transfer over
    // curl.
    const auto source = MakeQuoteSource(SourceKind::Csv, Endpoints{setting.url, setting.url, "", ""},
                                        SourceSettings{}, transport);
    Downloader engine(*source, folders);
    int written = 0;
    for (auto _ : state)
        written =
            engine
                .DownloadHistory("BENCH", setting.start, setting.end, Periodicity::Weekly, WriteMode::NewFile)
                .records;
    state.counters["records"] = written;
}
BENCHMARK(EngineWithTransfer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
