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

// The dates of the last records of a data file, where a dropped day is looked for: the last ten
// sessions with room for a recent quote and a few records more.
constexpr std::size_t kTailForHoles = 24;

std::vector<std::chrono::year_month_day> DatesOfTail(const std::filesystem::path& path) {
    std::vector<std::chrono::year_month_day> dates;
    TextFile file(path);
    for (const TextFile::TailLine& line : file.ReadTail(kTailForHoles).lines) {
        if (const auto date = StoredDate(FirstField(line.text)))
            dates.push_back(*date);
    }
    return dates;
}

} // namespace

std::optional<std::chrono::year_month_day>
Downloader::HoleOf(std::string_view symbol, std::chrono::year_month_day last, Periodicity periodicity) const {
    const auto path = ExistingSecurityFile(folders_.CurrentFolder(), symbol);
    if (!path)
        return std::nullopt;
    const bool dropped = droppedDays_.Remembers(*path);
    if (!dropped && periodicity != Periodicity::Daily)
        return std::nullopt;
    const std::vector<std::chrono::year_month_day> tail = DatesOfTail(*path);
    const auto missed =
        periodicity == Periodicity::Daily ? MissedSession(MarketOf(symbol), last, tail) : std::nullopt;
    const auto hole = dropped ? droppedDays_.EarliestHole(*path, last, periodicity, tail) : std::nullopt;
    if (missed && hole)
        return std::min(*missed, *hole);
    return missed ? missed : hole;
}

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
    // A session the file lacks, or a day an earlier run dropped as bad, is asked for again while it is
    // recent.
    const auto hole = HoleOf(symbol, *last, periodicity);
    if (hole && *hole <= end)
        return Update(symbol, *hole, first, end, periodicity);
    // Nothing is asked on a day the market has had no session since the last record: a holiday.
    if (NoSessionSince(MarketOf(symbol), *last, end))
        return 0;
    // A weekend run asks once: nothing can have traded since the last record, so only the recent
    // quote may still change it.
    if (end > last && last->ok() && NoWeekdayBetween(*last, NextDay(end)))
        return periodicity == Periodicity::Daily ? RecentQuoteOnly(symbol) : 0;
    if (end > last)
        return Update(symbol, *last, first, end, periodicity);
    if (end == last && periodicity == Periodicity::Daily)
        return RecentQuoteOnly(symbol);
    return 0;
}

std::optional<Market> Downloader::MarketOf(std::string_view symbol) const {
    return markets_ != nullptr ? markets_->Of(symbol) : MarketOfSymbol(symbol);
}

SymbolOutcome Downloader::UpdateSecurity(std::string_view symbol, std::chrono::year_month_day end) {
    StartSymbol(symbol);
    const StoredHistory stored = ReadStoredHistory(folders_.CurrentFolder(), symbol);
    // A file with no dated records has no history to bring up to date; a run would download it.
    if (!stored.first || !stored.last || !stored.first->ok())
        return FinishSymbol(0);
    return FinishSymbol(DecideAndDownload(symbol, *stored.first, end, stored.periodicity));
}

int Downloader::Update(std::string_view symbol, std::chrono::year_month_day from,
                       std::optional<std::chrono::year_month_day> first, std::chrono::year_month_day end,
                       Periodicity periodicity) {
    int count = History(symbol, from, end, periodicity, WriteMode::OverLastRecord);
    if (adjustment_ && !Stopping() && count >= 0) {
        // An adjusted price rewrites the file from its first date. Without a first date the start
        // is no calendar date, which asks for all. The count adds the days the update left alone.
        const int rewritten = History(symbol, first.value_or(std::chrono::year_month_day{}), end, periodicity,
                                      WriteMode::NewFile);
        count = rewritten < 0 ? rewritten : count + rewritten;
        adjustment_ = false;
    }
    return count;
}

} // namespace tessaly
