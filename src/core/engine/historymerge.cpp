// SPDX-License-Identifier: GPL-3.0-or-later
// Merging a downloaded history into the security's data file.
#include "core/base/clock.h"
#include "core/base/folders.h"
#include "core/datafile/atomicfile.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/healthjournal.h"
#include "core/datafile/regularfile.h"
#include "core/engine/barcheck.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/quotedates.h"
#include "core/engine/storedmerge.h"
#include "core/sources/quoterequests.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace tessaly {

namespace {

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

// Replaces the file at `path` with `text`, crash-safe; false, with the errno in `error`, when it
// could not be written.
bool Replace(const std::filesystem::path& path, std::string_view text, int& error) {
    AtomicFile output(path);
    if (output.IsOpen() && output.Write(text) && output.Commit())
        return true;
    error = output.ErrorNumber();
    return false;
}

std::chrono::sys_seconds Now() {
    return std::chrono::sys_seconds(std::chrono::seconds(Clock::Instance().NowSeconds()));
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
    const auto stored = StoreBars(symbol, bars, {PeriodStart(first, periodicity), end}, mode);
    if (!stored)
        return 0;
    int count = *stored;
    // A quote that gives back the record a day had before the run takes that day off the count.
    if (periodicity == Periodicity::Daily && !Stopping() && end > LastStoredDate(symbol))
        count = std::max(0, count + RecentQuote(symbol));
    RefreshRow(symbol);
    return count;
}

std::optional<std::chrono::year_month_day> Downloader::LastStoredDate(std::string_view symbol) const {
    return mergedWritten_ ? LastDateOfText(mergedText_) : LastDateOf(folders_.CurrentFolder(), symbol);
}

std::optional<int> Downloader::StoreBars(std::string_view symbol, std::vector<Bar>& bars, DateRange asked,
                                         WriteMode mode) {
    mergedWritten_ = false;
    std::vector<DroppedBar> dropped = CleanBars(bars);
    std::erase_if(dropped,
                  [&](const DroppedBar& bar) { return bar.bar.date.ok() && bar.bar.date < asked.first; });
    std::erase_if(bars, [&](const Bar& bar) { return bar.date < asked.first; });
    if (currency_)
        ShapeCurrencyBars(bars);
    const std::filesystem::path path = SecurityFilePath(folders_.CurrentFolder(), symbol);
    const std::vector<DroppedBar> noted = NoteDropped(std::move(dropped));
    if (bars.empty()) {
        Journal(path, noted, {});
        return CreateEmptyFile(path, mode) ? std::optional(0) : std::nullopt;
    }
    // The stored text and the merged one go into the engine's own buffers, which keep their room
    // from one security to the next.
    std::string& stored = storedText_;
    if (!ReadRegularFile(path, stored)) {
        // A file that is there but cannot be read is never written over.
        const int number = errno;
        std::error_code unknown;
        if (std::filesystem::exists(path, unknown)) {
            outcome_.error = WriteError{path.filename().string(), number != 0 ? number : EIO};
            return std::nullopt;
        }
        stored.clear();
    }
    MergedFile merged;
    merged.text = std::move(mergedText_);
    MergeWithStored(stored, bars, asked, merged);
    const bool journaled = Journal(path, noted, merged.setAside);
    int writeError = 0;
    const bool written = journaled && Replace(path, merged.text, writeError);
    mergedText_ = std::move(merged.text);
    if (!journaled)
        return std::nullopt;
    if (!written) {
        WriteFailed(path, writeError);
        return std::nullopt;
    }
    mergedWritten_ = true;
    NoteWritten(asked.first.ok() ? asked.first : bars.front().date);
    outcome_.kept = merged.kept;
    outcome_.setAside += static_cast<int>(merged.setAside.size());
    if (merged.rescaled)
        adjustment_ = true;
    return NoteChangedDays(merged);
}

int Downloader::NoteChangedDays(MergedFile& merged) {
    // A day the rewrite for adjusted prices changes again was counted when the update changed it; the
    // newest day keeps the record it had before the first of them.
    const auto newest = merged.changedDays.empty() ? std::nullopt : std::optional(merged.changedDays.back());
    if (newest && (changedDays_.empty() || *newest > changedDays_.back()))
        lastChangedWas_ = std::move(merged.lastChangedWas);
    const std::size_t before = changedDays_.size();
    std::vector<std::chrono::year_month_day> days;
    days.reserve(before + merged.changedDays.size());
    std::ranges::set_union(changedDays_, merged.changedDays, std::back_inserter(days));
    changedDays_ = std::move(days);
    return static_cast<int>(changedDays_.size() - before);
}

void Downloader::NoteWritten(std::chrono::year_month_day day) {
    if (!outcome_.wroteFrom || day < *outcome_.wroteFrom)
        outcome_.wroteFrom = day;
}

std::vector<DroppedBar> Downloader::NoteDropped(std::vector<DroppedBar> dropped) {
    // An update followed by a rewrite of the same symbol drops the same days twice.
    std::erase_if(dropped, [this](const DroppedBar& bar) {
        return std::ranges::any_of(
            outcome_.dropped, [&bar](const DroppedBar& noted) { return noted.bar.date == bar.bar.date; });
    });
    outcome_.dropped.insert(outcome_.dropped.end(), dropped.begin(), dropped.end());
    std::ranges::sort(outcome_.dropped, {}, [](const DroppedBar& bar) { return bar.bar.date; });
    return dropped;
}

bool Downloader::Journal(const std::filesystem::path& file, const std::vector<DroppedBar>& dropped,
                         const std::vector<SetAsideLine>& setAside) {
    std::vector<JournalEntry> entries;
    const auto now = Now();
    for (const DroppedBar& bar : dropped) {
        const auto day = bar.bar.date.ok() ? std::optional(bar.bar.date) : std::nullopt;
        entries.push_back(
            {now, file, day, JournalEvent::BadBarDropped, DroppedDateText(bar) + ": " + FaultText(bar)});
    }
    for (const SetAsideLine& line : setAside)
        entries.push_back({now, file, line.day, JournalEvent::LineSetAside, line.text});
    std::string why;
    const std::filesystem::path journal = folders_.ProgramFolder() / std::string(kHealthJournalFileName);
    if (AppendToJournal(journal, entries, why) || setAside.empty())
        return true;
    // The lines that would leave the file have nowhere to go: the file stays as it is.
    outcome_.error = WriteError{journal.filename().string(), errno != 0 ? errno : EIO};
    return false;
}

bool Downloader::CreateEmptyFile(const std::filesystem::path& path, WriteMode mode) {
    if (mode != WriteMode::NewFile || HasRecords(path))
        return true;
    TextFile file(path);
    if (CreateWithHeader(file, {}))
        return true;
    WriteFailed(file);
    return false;
}

} // namespace tessaly
