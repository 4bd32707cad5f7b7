// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/healer.h"

#include "core/base/clock.h"
#include "core/base/folders.h"
#include "core/base/numbers.h"
#include "core/datafile/atomicfile.h"
#include "core/datafile/calendar.h"
#include "core/datafile/recordreader.h"
#include "core/engine/barcheck.h"
#include "core/engine/downloader.h"
#include "core/engine/storedmerge.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace tessaly {

using namespace std::chrono;

namespace {

// Days asked for on each side of a finding, to compare the source with the stored history there.
constexpr int kMarginDays = 10;
// How many stored days on each side of a finding are compared with the source, both for the
// agreement of units and spike windows and for the scale check before a split.
constexpr std::size_t kNeighbours = 5;
// Largest relative gap allowed between a stored close and the source's for them to agree: a stored
// 100.05 against a source 100.00 gives a ratio of 1.0005, inside 0.001.
constexpr double kAgreement = 0.001;
// Relative tolerance of Near in Split, used both for the size of the day's step and for the scale
// of the closes before it.
constexpr double kSplitTolerance = 0.03;

// Goes through sys_days so a shift across a month or year end lands on the right calendar day,
// e.g. the 5th minus 10 days falls in the month before.
year_month_day Shift(year_month_day day, int count) {
    return year_month_day{sys_days{day} + days{count}};
}

// `close` is the record's fifth field as a number; `line` is the record's text as it stands,
// compared before and after a write to tell which records really changed.
struct StoredDay {
    double close = 0;
    std::string line;
};

// The readable records of a data file's text by day.
std::map<year_month_day, StoredDay> StoredDays(std::string_view text) {
    std::map<year_month_day, StoredDay> days;
    // Cuts the text at every \r or \n, so a CRLF ending leaves an empty piece between the two that
    // is read like any other line; a later record of the same day replaces an earlier one.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const RecordLine record = SplitRecordLine(line);
        if (!IsReadableRecord(record))
            continue;
        if (const auto day = StoredDate(record.fields[0]))
            days[*day] = {ReadDecimal(record.fields[4]), std::string(line)};
    }
    return days;
}

// The close a bar is stored with: adjusted, as the downloads write it.
double StoredClose(const Bar& bar) {
    // When there is no positive adjusted close, the raw close stands in.
    return bar.adjustedClose > 0 ? bar.adjustedClose : bar.close;
}

// A binary search, so `bars` must be sorted by date, as Ask leaves them; null when the source has
// no bar of that day.
const Bar* BarOn(const std::vector<Bar>& bars, year_month_day day) {
    const auto it = std::lower_bound(bars.begin(), bars.end(), day,
                                     [](const Bar& b, year_month_day d) { return b.date < d; });
    return it != bars.end() && it->date == day ? &*it : nullptr;
}

// False whenever `expected` is zero or negative. For example, 0.97 against 1 is a gap of 0.03,
// which is still near at a tolerance of 0.03.
bool Near(double value, double expected, double tolerance) {
    return expected > 0 && std::abs(value / expected - 1) <= tolerance;
}

// The ratios of stored closes to the source's on up to `count` days before `day` (or after it) that
// both have.
std::vector<double> Ratios(const std::map<year_month_day, StoredDay>& stored, const std::vector<Bar>& bars,
                           year_month_day day, bool before, std::size_t count) {
    std::vector<double> ratios;
    // Returns true once `count` ratios are gathered, which ends the walk; stored days the source
    // lacks, or where its close is not positive, add nothing, so the walk can run to the file's
    // end.
    const auto add = [&](const auto& entry) {
        if (const Bar* bar = BarOn(bars, entry.first); bar && StoredClose(*bar) > 0)
            ratios.push_back(entry.second.close / StoredClose(*bar));
        return ratios.size() >= count;
    };
    if (before) {
        // The reverse iterator of lower_bound(day) starts at the last stored day strictly before
        // `day` and walks back.
        for (auto it = std::make_reverse_iterator(stored.lower_bound(day)); it != stored.rend() && !add(*it);
             ++it) {
        }
    } else {
        // upper_bound starts at the first stored day strictly after `day`.
        for (auto it = stored.upper_bound(day); it != stored.end() && !add(*it); ++it) {
        }
    }
    return ratios;
}

// Whether the source's closes match the stored ones on the days around [first, last].
bool AgreesAround(const std::map<year_month_day, StoredDay>& stored, const std::vector<Bar>& bars,
                  year_month_day first, year_month_day last) {
    std::vector<double> ratios = Ratios(stored, bars, first, true, kNeighbours);
    const std::vector<double> after = Ratios(stored, bars, last, false, kNeighbours);
    ratios.insert(ratios.end(), after.begin(), after.end());
    // At least two ratios are needed, from either side, and every one must be within 0.1 %; a file
    // with no shared neighbours never agrees.
    return ratios.size() >= 2 &&
           std::all_of(ratios.begin(), ratios.end(), [](double r) { return std::abs(r - 1) <= kAgreement; });
}

} // namespace

std::optional<std::vector<Bar>> Healer::Ask(std::string_view symbol, year_month_day first,
                                            year_month_day last, std::string& why) {
    // The first source that answers wins, even with no bars; a failure only records its reason in
    // `why` and moves on.
    for (QuoteSource* source : {&source_, fallback_}) {
        if (source == nullptr)
            continue;
        auto answer = source->History(symbol, first, last, Periodicity::Daily);
        if (!answer) {
            why = std::string(source->Name()) + ": " + ReasonText(answer.Error());
            continue;
        }
        std::vector<Bar> bars = std::move(answer.Value());
        // Sorted so BarOn can search the bars.
        std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.date < b.date; });
        CleanBars(bars);
        return bars;
    }
    // Reached only when every source present failed; `why` then holds the reason of the last one
    // tried.
    return std::nullopt;
}

namespace {

// The healing of one file's findings: what the sources give is gathered into the bars to write,
// which are merged into the file in one step at the end.
class FileHealing {
public:
    using Ask = std::function<std::optional<std::vector<Bar>>(year_month_day first, year_month_day last,
                                                              std::string& why)>;

    // stored_ is built from text_, which works because text_ is declared before stored_ and so is
    // set first.
    FileHealing(std::string text, Ask ask)
        : text_(std::move(text))
        , stored_(StoredDays(text_))
        , ask_(std::move(ask)) {}

    // A stale finding reaches this only when the healer has no program folder; Heal keeps it back
    // otherwise.
    void Heal(const Finding& finding) {
        switch (finding.kind) {
        case FindingKind::Hole:
            Hole(finding);
            break;
        case FindingKind::Units:
        case FindingKind::Spike:
            Window(finding);
            break;
        case FindingKind::Split:
            Split(finding);
            break;
        case FindingKind::Stale:
            outcome_.left.emplace_back(finding, "a download brings it up to date");
            break;
        default:
            outcome_.left.emplace_back(finding, "no quote source can mend this; the file is to be edited");
            break;
        }
    }

    // Writes the bars gathered into `file` and lists each record that changed.
    HealOutcome Write(const std::filesystem::path& file) {
        // With nothing gathered, the file is not rewritten at all.
        if (writes_.empty())
            return std::move(outcome_);
        // When two findings gather a bar for the same day, only one of them is kept for the merge.
        std::sort(writes_.begin(), writes_.end(), [](const Bar& a, const Bar& b) { return a.date < b.date; });
        writes_.erase(std::unique(writes_.begin(), writes_.end(),
                                  [](const Bar& a, const Bar& b) { return a.date == b.date; }),
                      writes_.end());
        // The merge covers the days from the first gathered bar to the last.
        const MergedFile merged =
            MergeWithStored(text_, writes_, {writes_.front().date, writes_.back().date});
        std::string error;
        if (!AtomicFile::WriteWhole(file, merged.text, &error)) {
            outcome_.error = "cannot write " + file.string() + ": " + error;
            return std::move(outcome_);
        }
        // Reading the merged text back lets only records whose line really changed be listed; a
        // bar that came out as the stored line is skipped.
        const auto written = StoredDays(merged.text);
        for (const Bar& bar : writes_) {
            const auto old = stored_.find(bar.date);
            const auto now = written.find(bar.date);
            if (old != stored_.end() && now != written.end() && old->second.line == now->second.line)
                continue;
            // An empty old line marks a day the file lacked; an empty new one, a day the merge did
            // not write.
            outcome_.healed.push_back({bar.date, old == stored_.end() ? std::string() : old->second.line,
                                       now == written.end() ? std::string() : now->second.line});
        }
        return std::move(outcome_);
    }

private:
    std::optional<std::vector<Bar>> AskAround(const Finding& finding) {
        std::string why;
        // Asks kMarginDays beyond each end so that AgreesAround has neighbours to compare.
        auto bars = ask_(Shift(finding.first, -kMarginDays), Shift(finding.last, kMarginDays), why);
        if (!bars)
            outcome_.left.emplace_back(finding, why);
        return bars;
    }

    // Inserts the source's bars of the hole's days; a hole the source lacks too is confirmed.
    void Hole(const Finding& finding) {
        const auto bars = AskAround(finding);
        if (!bars)
            return;
        std::size_t inserted = 0;
        // Only days inside the hole that the file does not hold yet are taken.
        for (const Bar& bar : *bars)
            if (bar.date >= finding.first && bar.date <= finding.last && !stored_.contains(bar.date))
                writes_.push_back(bar), ++inserted;
        // Confirmed only when the source answered but sent no new bar of those days; a failed
        // source leaves the hole with its reason instead.
        if (inserted == 0)
            outcome_.confirmed.push_back(finding);
    }

    // Replaces the bars of a unit switch or a bad tick when the source agrees around them.
    void Window(const Finding& finding) {
        const auto bars = AskAround(finding);
        if (!bars)
            return;
        // The agreement is checked before any bar is taken, so a source on another scale replaces
        // nothing.
        if (!AgreesAround(stored_, *bars, finding.first, finding.last)) {
            outcome_.left.emplace_back(finding,
                                       "the source does not agree with the stored history around it");
            return;
        }
        const std::size_t before = writes_.size();
        // Only days the file already holds are replaced; this never inserts.
        for (const Bar& bar : *bars)
            if (bar.date >= finding.first && bar.date <= finding.last && stored_.contains(bar.date))
                writes_.push_back(bar);
        if (writes_.size() == before)
            outcome_.left.emplace_back(finding, "the source has no bars of those days");
    }

    // Takes the source's whole history when it has no step on the day and differs before it by the
    // stored step's ratio.
    void Split(const Finding& finding) {
        // With no stored days, the finding goes into neither `left` nor `confirmed`.
        if (stored_.empty())
            return;
        std::string why;
        // Asks for the file's whole span, since a confirmed split replaces all of it.
        const auto bars = ask_(stored_.begin()->first, stored_.rbegin()->first, why);
        const auto day = stored_.find(finding.first);
        // The stored day before the finding's; none when the finding's day is the first or is not
        // stored.
        const auto previous = day == stored_.begin() || day == stored_.end() ? stored_.end() : std::prev(day);
        const Bar* sourceDay = bars ? BarOn(*bars, finding.first) : nullptr;
        const Bar* sourcePrevious =
            bars && previous != stored_.end() ? BarOn(*bars, previous->first) : nullptr;
        if (!sourceDay || !sourcePrevious || previous->second.close <= 0) {
            // `why` is given only when the source failed; otherwise a bar is missing or the
            // previous stored close is not positive.
            outcome_.left.emplace_back(finding, bars ? "the source has no bars of that day" : why);
            return;
        }
        // E.g. stored closes 100 then 50 give a step of 0.5. The source must step by something
        // other than 0.5 (±3 %), and before the day the stored closes must be about 1/0.5 = 2
        // times the source's, as with a source already adjusted to 50.
        const double storedStep = day->second.close / previous->second.close;
        const double sourceStep = StoredClose(*sourceDay) / StoredClose(*sourcePrevious);
        const std::vector<double> ratios = Ratios(stored_, *bars, finding.first, true, kNeighbours);
        const bool noStep = !Near(sourceStep, storedStep, kSplitTolerance);
        const bool scaled = !ratios.empty() && std::all_of(ratios.begin(), ratios.end(), [&](double r) {
            return Near(r, 1 / storedStep, kSplitTolerance);
        });
        // The source's whole history is written, so the merge replaces the stored span with it.
        if (noStep && scaled)
            writes_.insert(writes_.end(), bars->begin(), bars->end());
        else
            outcome_.left.emplace_back(finding, "the source does not confirm a split on that day");
    }

    std::string text_;
    std::map<year_month_day, StoredDay> stored_;
    Ask ask_;
    std::vector<Bar> writes_;
    HealOutcome outcome_;
};

} // namespace

namespace {

// Read as bytes, so line endings reach StoredDays as they are; a file that cannot be opened gives
// no text.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    if (!in)
        return std::nullopt;
    return read.str();
}

// The records of `after` that `before` lacks or has with another line.
std::vector<HealedRecord> ChangedRecords(std::string_view before, std::string_view after) {
    // Lists days added or changed in `after`; a day `after` lacks is not listed.
    const auto old = StoredDays(before);
    std::vector<HealedRecord> changed;
    for (const auto& [day, now] : StoredDays(after)) {
        const auto was = old.find(day);
        if (was == old.end())
            changed.push_back({day, {}, now.line});
        else if (was->second.line != now.line)
            changed.push_back({day, was->second.line, now.line});
    }
    return changed;
}

} // namespace

HealOutcome Healer::Heal(const std::filesystem::path& file, std::string_view symbol,
                         const std::vector<Finding>& findings) {
    const auto text = ReadText(file);
    if (!text) {
        HealOutcome outcome;
        outcome.error = "cannot read " + file.string();
        return outcome;
    }
    FileHealing healing(*text, [this, symbol](year_month_day first, year_month_day last, std::string& why) {
        return Ask(symbol, first, last, why);
    });
    // Held back until the other findings are written, since the update reads and rewrites the file
    // itself; of several stale findings, the last one is used.
    const Finding* stale = nullptr;
    for (const Finding& finding : findings) {
        if (finding.kind == FindingKind::Stale && !programFolder_.empty())
            stale = &finding;
        else
            healing.Heal(finding);
    }
    HealOutcome outcome = healing.Write(file);
    // After a failed write the file is left as it was, with no update.
    if (stale != nullptr && !outcome.error)
        UpdateStale(file, symbol, *stale, outcome);
    return outcome;
}

void Healer::UpdateStale(const std::filesystem::path& file, std::string_view symbol, const Finding& stale,
                         HealOutcome& outcome) {
    // The text before the update is kept to list what it changed.
    const auto before = ReadText(file);
    if (!before) {
        outcome.error = "cannot read " + file.string();
        return;
    }
    FixedFolders folders(file.parent_path(), programFolder_);
    Downloader engine(source_, folders);
    engine.SetFallback(fallback_);
    engine.SetSymbolMarkets(markets_);
    const SymbolOutcome updated = engine.UpdateSecurity(symbol, Clock::Instance().Today());
    const auto after = ReadText(file);
    // A file unreadable after the update counts as unchanged.
    std::vector<HealedRecord> changed = after ? ChangedRecords(*before, *after) : std::vector<HealedRecord>{};
    if (changed.empty()) {
        // Updated or NoNewData mean the sources answered; any other outcome is reported with its
        // status text.
        const bool answered = updated.kind == OutcomeKind::Updated || updated.kind == OutcomeKind::NoNewData;
        outcome.left.emplace_back(stale, answered ? std::string("the sources have no newer bars")
                                                  : "the update failed: " + StatusText(updated));
        return;
    }
    // Appended after the records the healing itself wrote.
    for (HealedRecord& record : changed)
        outcome.healed.push_back(std::move(record));
}

} // namespace tessaly
