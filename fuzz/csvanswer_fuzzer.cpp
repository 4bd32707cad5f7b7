// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds a fuzzed answer of the CSV services through the CSV source to the download engine, which
// checks the bars and merges them into a data file. Input: a first line naming the request ("currency",
// "quote" or "page"; anything else is a stock's history), then the answer's body, which the fake service
// gives every request.
#include "core/base/folders.h"
#include "core/engine/downloader.h"
#include "core/sources/sourcefactory.h"
#include "fuzzsupport.h"

#include <chrono>

namespace {

// A daily history up to 5 January 2005, which a recent quote of a later day extends.
constexpr std::string_view kStoredHistory = "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                                            "4-Jan-05,1.00,2.00,0.50,1.50,100,1.50\r\n"
                                            "5-Jan-05,1.50,2.50,1.00,2.00,200,2.00";
// 3 January 2005 to 31 December 2030.
constexpr std::chrono::year_month_day kStart{std::chrono::year(2005), std::chrono::January,
                                             std::chrono::day(3)};
constexpr std::chrono::year_month_day kEnd{std::chrono::year(2030), std::chrono::December,
                                           std::chrono::day(31)};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessaly::fuzz::ScratchFolder scratch("csvanswer");
    scratch.Clear({"data", "program"});
    const std::string_view input = tessaly::fuzz::AsText(data, size);
    const auto firstBreak = input.find('\n');
    const std::string_view request = input.substr(0, firstBreak);
    const std::string_view body =
        firstBreak == std::string_view::npos ? std::string_view{} : input.substr(firstBreak + 1);

    tessaly::fuzz::FixedTransport transport(tessaly::fuzz::Lines(body));
    tessaly::FixedFolders folders(scratch.Path() / "data", scratch.Path() / "program");
    const std::string base = "http://127.0.0.1:9/";
    const auto source = tessaly::MakeQuoteSource(tessaly::SourceKind::Csv, {base, base, base, base, base, 0},
                                                 tessaly::SourceSettings{}, transport);
    tessaly::Downloader downloader(*source, folders);
    downloader.SetRetryPause([](std::chrono::milliseconds) {});

    if (request.starts_with("currency")) {
        downloader.DownloadHistory("$EURUSD", kStart, kEnd, tessaly::Periodicity::Daily,
                                   tessaly::WriteMode::NewFile);
    } else if (request.starts_with("quote") || request.starts_with("page")) {
        const std::string_view symbol = request.starts_with("quote") ? "IBM" : "^DJI";
        tessaly::fuzz::WriteFile(folders.CurrentFolder() / (std::string(symbol) + ".csv"), kStoredHistory);
        // The index's recent quote comes from the quote page when the quote answer is unusable.
        downloader.FetchRecentQuote(symbol);
    } else {
        // A new file, then an update over its last record, as a run does for a file it already has.
        downloader.DownloadHistory("IBM", kStart, kEnd, tessaly::Periodicity::Daily,
                                   tessaly::WriteMode::NewFile);
        downloader.DownloadHistory("IBM", kStart, kEnd, tessaly::Periodicity::Weekly,
                                   tessaly::WriteMode::OverLastRecord);
    }
    return 0;
}
