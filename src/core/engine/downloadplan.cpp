// SPDX-License-Identifier: GPL-3.0-or-later
// Planning the request for one security: which dates and which periodicity to ask for, given what
// its data file holds.
#include "core/base/folders.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/quotedates.h"

#include <algorithm>

namespace tessaly {

namespace {

// What the data file holds: its first and last dates as read (nullopt without them; a damaged
// date keeps its place in the order of dates) and its periodicity, one that cannot be told counting
// as monthly.
struct StoredHistory {
    std::optional<std::chrono::year_month_day> first;
    std::optional<std::chrono::year_month_day> last;
    Periodicity periodicity = Periodicity::Monthly;
};

StoredHistory ReadStoredHistory(const std::filesystem::path& folder, std::string_view symbol) {
    StoredHistory stored;
    if (const auto path = ExistingSecurityFile(folder, symbol)) {
        TextFile file(*path);
        if (file.IsOpen()) {
            stored.first = ReadStoredDate(GetFirstDate(file));
            stored.last = ReadStoredDate(GetLastDate(file));
            stored.periodicity = GetPeriodicity(file).value_or(Periodicity::Monthly);
        }
    }
    return stored;
}

} // namespace

int Downloader::RecentQuoteOnly(std::string_view symbol) {
    const int count = RecentQuote(symbol);
    if (count > 0)
        RefreshRow(symbol);
    return count;
}

int Downloader::DecideAndDownload(std::string_view symbol, std::chrono::year_month_day start,
                                  std::chrono::year_month_day end, Periodicity periodicity) {
    if (!IsUsableSymbol(symbol))
        return -1;
    // A missing date counts as earlier than any other.
    const StoredHistory stored = ReadStoredHistory(folders_.CurrentFolder(), symbol);
    const auto first = stored.first;
    const auto last = stored.last;

    if (dialog_ != nullptr && dialog_->OverwriteAllRecords())
        return History(symbol, start, end, periodicity, WriteMode::NewFile);
    if (first >= last || stored.periodicity != periodicity || start < first) {
        // A download the run chooses itself never drops history the file holds.
        const auto from = first ? std::min(start, *first) : start;
        return History(symbol, from, end, periodicity, WriteMode::NewFile);
    }
    // A weekend run asks once: nothing can have traded since the last record, so only the recent
    // quote may still change it.
    if (end > last && last->ok() && NoWeekdayBetween(*last, NextDay(end)))
        return periodicity == Periodicity::Daily ? RecentQuoteOnly(symbol) : 0;
    if (end > last) {
        int count = History(symbol, *last, end, periodicity, WriteMode::OverLastRecord);
        if (adjustment_ && !Stopping() && count >= 0) {
            // Without a first date the start is no calendar date, which asks for all.
            count = History(symbol, first.value_or(std::chrono::year_month_day{}), end, periodicity,
                            WriteMode::NewFile);
            adjustment_ = false;
        }
        return count;
    }
    if (end == last && periodicity == Periodicity::Daily)
        return RecentQuoteOnly(symbol);
    return 0;
}

} // namespace tessaly
