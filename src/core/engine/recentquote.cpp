// SPDX-License-Identifier: GPL-3.0-or-later
// The recent quote: asked of the quote source and written as the data file's newest record.
#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/engine/barcheck.h"
#include "core/engine/barrecords.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/quotedates.h"
#include "core/sources/quoterequests.h"

namespace tessaly {

std::optional<Bar> Downloader::AskRecentQuote(std::string_view symbol) {
    std::optional<Bar> quote;
    Ask([&](QuoteSource& source) -> std::optional<SourceError> {
        auto answer = source.RecentQuote(symbol);
        if (!answer)
            return answer.Error();
        quote = answer.Value();
        return std::nullopt;
    });
    if (!quote || Stopping())
        return std::nullopt;
    // A quote before the opening or with a last price outside the day's range is no bar.
    if (const auto fault = FaultOf(*quote)) {
        Journal(SecurityFilePath(folders_.CurrentFolder(), symbol), NoteDropped({{*quote, *fault}}), {});
        return std::nullopt;
    }
    return quote;
}

SymbolOutcome Downloader::FetchRecentQuote(std::string_view symbol) {
    StartSymbol(symbol);
    return FinishSymbol(RecentQuote(symbol));
}

int Downloader::RecentQuote(std::string_view symbol) {
    if (IsCurrencyPair(symbol) || !IsUsableSymbol(symbol))
        return 0;
    // Only a file with records can take a recent quote; a file without one costs no request.
    const auto path = ExistingSecurityFile(folders_.CurrentFolder(), symbol);
    if (!path || !HasRecords(*path))
        return 0;
    const std::optional<Bar> quote = AskRecentQuote(symbol);
    return quote ? WriteRecentQuoteRecord(symbol, *quote) : 0;
}

int Downloader::WriteRecentQuoteRecord(std::string_view symbol, const Bar& quote) {
    const auto path = ExistingSecurityFile(folders_.CurrentFolder(), symbol);
    if (!path)
        return 0;
    TextFile file(*path);
    if (!file.IsOpen())
        return 0;
    const auto fileLast = ReadStoredDate(GetLastDate(file));
    if (!fileLast)
        return 0;
    Bar bar = quote;
    bar.adjustedClose = bar.close;
    const std::string record = std::string(TextFile::kLineBreak) + RecordOf(bar);
    bool written = false;
    if (quote.date == *fileLast) {
        const std::string text = RecordOf(bar);
        const TextFile::Tail tail = file.ReadTail(kTailForLastDate);
        if (!tail.lines.empty() && tail.lines.back().text == text)
            return 0;
        written = ReplaceLastRecord(file, record);
        // The history of this run counted the day already; the quote may give it back the record
        // it had before the run.
        if (written && !changedDays_.empty() && changedDays_.back() == quote.date)
            return lastChangedWas_ == text ? -1 : 0;
    } else if (quote.date > *fileLast && NoWeekdayBetween(*fileLast, quote.date)) {
        // A quote that leaves a trading day out would leave a gap the next update never fills.
        written = AppendRecords(file, record);
    } else {
        return 0;
    }
    if (!written) {
        WriteFailed(file);
        return 0;
    }
    NoteWritten(quote.date);
    return 1;
}

} // namespace tessaly
