// SPDX-License-Identifier: GPL-3.0-or-later
// Merging a downloaded history into the security's data file.
#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/engine/barrecords.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/quotedates.h"
#include "core/sources/quoterequests.h"

namespace tessaly {

namespace {

// An answer without records never takes the place of records already stored.
bool WouldEraseStoredRecords(const std::filesystem::path& folder, std::string_view symbol, WriteMode mode,
                             const std::vector<Bar>& bars) {
    if (mode != WriteMode::NewFile || !bars.empty())
        return false;
    const auto existing = ExistingSecurityFile(folder, symbol);
    return existing && HasRecords(*existing);
}

// The records of a data file dated before `before`, as a block; a full download the run chose
// itself keeps them when the source's history starts later than the file's.
std::string StoredRecordsBefore(const std::filesystem::path& path, std::chrono::year_month_day before) {
    TextFile file(path);
    std::string block;
    std::string line;
    if (!file.IsOpen() || !file.ReadLine(line))
        return block;
    while (file.ReadLine(line)) {
        const auto date = ReadStoredDate(FirstField(line));
        if (!date || *date >= before)
            break;
        block += TextFile::kLineBreak;
        block += line;
    }
    return block;
}

// The first day a request asks for; a start that is no calendar date asks for all.
std::chrono::year_month_day FirstDayOf(std::chrono::year_month_day start) {
    return start.ok() ? start : std::chrono::year(1900) / std::chrono::January / 1;
}

// The bars of a currency pair as a data file keeps them: no Saturday, no volume.
void ShapeCurrencyBars(std::vector<Bar>& bars) {
    std::erase_if(bars, [](const Bar& bar) {
        return std::chrono::weekday(std::chrono::sys_days(bar.date)) == std::chrono::Saturday;
    });
    for (Bar& bar : bars)
        bar.volume = 0;
}

} // namespace

SymbolOutcome Downloader::DownloadHistory(std::string_view symbol, std::chrono::year_month_day start,
                                          std::chrono::year_month_day end, Periodicity periodicity,
                                          WriteMode mode) {
    StartSymbol(symbol);
    return FinishSymbol(History(symbol, start, end, periodicity, mode));
}

int Downloader::History(std::string_view symbol, std::chrono::year_month_day start,
                        std::chrono::year_month_day end, Periodicity periodicity, WriteMode mode) {
    currency_ = IsCurrencyPair(symbol);
    if (!IsUsableSymbol(symbol))
        return -1;
    const std::filesystem::path folder = folders_.CurrentFolder();
    const auto first = FirstDayOf(start);
    std::vector<Bar> bars;
    const bool currency = currency_;
    const auto error = Ask([&](QuoteSource& source) -> std::optional<SourceError> {
        auto answer = currency ? source.Pair(CurrencyPairOf(symbol), first, end, periodicity)
                               : source.History(symbol, first, end, periodicity);
        if (!answer)
            return answer.Error();
        bars = std::move(answer.Value());
        return std::nullopt;
    });
    if (error)
        return error->kind == SourceErrorKind::NotFound ? -1 : 0;
    if (Stopping()) {
        outcome_.source.clear();
        outcome_.error = SourceError{.kind = SourceErrorKind::Cancelled};
        return 0;
    }

    outcome_.droppedBars += CleanBars(bars);
    std::erase_if(bars, [first](const Bar& bar) { return bar.date < first; });
    if (currency_)
        ShapeCurrencyBars(bars);
    if (WouldEraseStoredRecords(folder, symbol, mode, bars))
        return 0;
    std::string block;
    const auto existing = ExistingSecurityFile(folder, symbol);
    const bool chosenByUser = dialog_ != nullptr && dialog_->OverwriteAllRecords();
    if (mode == WriteMode::NewFile && existing && !bars.empty() && !chosenByUser)
        block = StoredRecordsBefore(*existing, bars.front().date);
    const BarRecords written = AppendRecordsOfBars(block, bars);
    if (written.rescaled)
        adjustment_ = true;
    if (!WriteSecurityFile(symbol, block, mode))
        return 0;
    int count = written.count;

    if (periodicity == Periodicity::Daily && !Stopping() && end > LastDateOf(folder, symbol))
        count += RecentQuote(symbol);
    RefreshRow(symbol);
    return count;
}

bool Downloader::WriteSecurityFile(std::string_view symbol, std::string_view block, WriteMode mode) {
    if (!IsUsableSymbol(symbol))
        return false;
    TextFile file(SecurityFilePath(folders_.CurrentFolder(), symbol));
    bool written = true;
    if (mode == WriteMode::NewFile)
        written = CreateWithHeader(file, block);
    else if (block.find_first_not_of("\r\n") != std::string_view::npos)
        written = ReplaceLastRecord(file, block);
    if (!written)
        WriteFailed(file);
    return written;
}

} // namespace tessaly
