// SPDX-License-Identifier: GPL-3.0-or-later
// Merging a downloaded history into the security's data file.
#include "core/base/folders.h"
#include "core/datafile/datafile.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/historyrecords.h"
#include "core/engine/quotedates.h"
#include "core/sources/quoterequests.h"

namespace tessaly {

namespace {

// The records as a block for the data file: each preceded by a line break.
std::string JoinRecords(const std::vector<std::string>& records) {
    std::string block;
    for (const std::string& record : records) {
        block += TextFile::kLineBreak;
        block += record;
    }
    return block;
}

// An answer without records never takes the place of records already stored.
bool WouldEraseStoredRecords(const std::filesystem::path& folder, std::string_view symbol, int mode,
                             const std::vector<std::string>& records) {
    if (mode != 2 || !records.empty())
        return false;
    const auto existing = ExistingSecurityFile(folder, symbol);
    return existing && HasRecords(*existing);
}

} // namespace

int Downloader::DownloadHistory(std::string_view symbol, std::chrono::year_month_day start,
                                std::chrono::year_month_day end, Periodicity periodicity, int mode) {
    currency_ = IsCurrencyPair(symbol);
    if (!IsUsableSymbol(symbol))
        return -1;
    const std::filesystem::path folder = folders_.CurrentFolder();
    const auto skipDate = FromDateOf(start);
    const auto form = currency_ ? QuoteRequest::Form::Currency : QuoteRequest::Form::Historical;
    const QuoteRequest request{.form = form,
                               .symbol = std::string(symbol),
                               .first = skipDate,
                               .last = end,
                               .periodicity = periodicity};
    const Answer answer = currency_ ? Fetch(endpoints_.currencyHost, kCurrencyHostName, request, true)
                                    : Fetch(endpoints_.historicalHost, kHistoricalHostName, request, true);
    if (answer.outcome == Outcome::NotFound)
        return -1;
    if (answer.outcome != Outcome::Read)
        return 0;

    const HistoryRecords read = ReadHistoryRecords(answer.lines, currency_, skipDate);
    if (read.rescaled)
        adjustment_ = true;
    if (read.notFound)
        return -1;
    if (WouldEraseStoredRecords(folder, symbol, mode, read.records))
        return 0;
    if (!WriteSecurityFile(symbol, JoinRecords(read.records), mode))
        return 0;
    int count = static_cast<int>(read.records.size());

    if (periodicity == Periodicity::Daily && !abort_ && end > LastDateOf(folder, symbol))
        count += FetchRecentQuote(symbol);
    RefreshRow(symbol);
    return count;
}

bool Downloader::WriteSecurityFile(std::string_view symbol, std::string_view block, int mode) {
    if (!IsUsableSymbol(symbol))
        return false;
    TextFile file(SecurityFilePath(folders_.CurrentFolder(), symbol));
    if (mode == 2)
        return CreateWithHeader(file, block);
    if (block.find_first_not_of("\r\n") == std::string_view::npos)
        return true;
    return ReplaceLastRecord(file, block);
}

} // namespace tessaly
