// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/holecheck.h"

#include "core/calendar/tradingcalendar.h"
#include "core/datafile/calendar.h"

#include <algorithm>
#include <bit>
#include <string>

namespace tessaly {

using namespace std::chrono;

namespace {

// Fewer histories of a market than this tell nothing about a day by what they have in common.
constexpr int kEnoughPeers = 3;

// The start of the week (its Monday) or month of `day`.
sys_days PeriodOf(sys_days day, Periodicity periodicity) {
    // Subtracting weekdays gives 0 to 6 days, so Sunday goes back six days to the Monday before
    // it; any periodicity other than weekly is taken as monthly and gives the month's first day.
    if (periodicity == Periodicity::Weekly)
        return day - (weekday{day} - Monday);
    const year_month_day date{day};
    return sys_days{date.year() / date.month() / 1};
}

sys_days NextPeriod(sys_days period, Periodicity periodicity) {
    if (periodicity == Periodicity::Weekly)
        return period + days{7};
    const year_month_day date{period};
    // The month's first day is rebuilt before adding a month, so a `period` inside a month still
    // gives the next month's first day, and the sum is always a valid date.
    return sys_days{year_month_day{date.year() / date.month() / 1} + months{1}};
}

// A run of missing sessions (weeks, months) being gathered into one finding.
class HoleRun {
public:
    HoleRun(std::vector<Finding>& findings, std::string unit)
        : findings_(findings)
        , unit_(std::move(unit)) {}
    // The run still open when the gatherer goes out of scope is flushed here, so callers need no
    // last End; copies are deleted because each copy would push the same run.
    ~HoleRun() { End(); }
    HoleRun(const HoleRun&) = delete;
    HoleRun& operator=(const HoleRun&) = delete;

    // Add joins the day to the open run whatever lies between, and only End closes it, so days the
    // caller skips (weekends, days judged no hole, periods without a session) stay inside the run
    // without being counted.
    void Add(sys_days first, sys_days last) {
        if (count_ == 0)
            first_ = first;
        last_ = last;
        ++count_;
    }
    void End() {
        if (count_ > 0)
            Flush();
    }

private:
    // The detail reads, for example, "3 sessions without a record" or "1 week without a record".
    void Flush() {
        findings_.push_back(
            {FindingKind::Hole, first_, last_,
             std::to_string(count_) + " " + unit_ + (count_ == 1 ? "" : "s") + " without a record"});
        count_ = 0;
    }

    std::vector<Finding>& findings_;
    std::string unit_;
    sys_days first_{};
    sys_days last_{};
    int count_ = 0;
};

int HavingOn(const MarketDays::Counts* counts, sys_days day) {
    return counts ? counts->Having(day) : 0;
}

// Whether the market traded on `day` though the history has no record of it: `counts` are those of
// its market, `calendar` its calendar if it has one.
bool IsHole(const TradingCalendar* calendar, const MarketDays::Counts* counts, sys_days day) {
    // One is taken off for the history itself. With no counts, `others` is -1 and only the
    // calendar rule can pass. On a calendar session a missing record is a hole unless at least 3
    // others run across the day and none has a record. Otherwise a hole needs at least 2 others,
    // more than half of them with a record: 4 others with 3 records make a hole, with 2 they do
    // not.
    const int others = (counts ? counts->Covering(day) : 0) - 1;
    const int having = HavingOn(counts, day);
    if (calendar && calendar->IsSession(day))
        return !(others >= kEnoughPeers && having == 0);
    return others >= kEnoughPeers - 1 && having * 2 > others;
}

void FindDailyHoles(const DaysOfRecords& history, const MarketDays& markets, std::vector<Finding>& findings) {
    const TradingCalendar* calendar = history.market ? &TradingCalendar::Of(*history.market) : nullptr;
    const MarketDays::Counts* counts = markets.Of(history.market);
    HoleRun run(findings, "session");
    // The days and their weekdays are counted along.
    sys_days day = history.first;
    // The weekday number is stepped with the day, 6 wrapping to 0, instead of being worked out
    // from each date; Saturday and Sunday are never holes.
    unsigned weekdayNumber = weekday{day}.c_encoding(); // 0 for Sunday
    const std::size_t count = history.DayCount();
    for (std::size_t offset = 0; offset < count; ++offset) {
        if (history.HasAt(offset)) {
            // A record closes any open run, so every session in a finding lies between the same
            // two records.
            run.End();
            const bool closed = calendar && calendar->Knows(day) && !calendar->IsSession(day);
            // A record on a day the calendar knows as closed is reported only when no other
            // history of the market has a record that day; with no counts HavingOn gives 0, so it
            // is never reported.
            if (closed && HavingOn(counts, day) == 1)
                findings.push_back(
                    {FindingKind::Closed, day, day, "a record on a day the market was closed"});
        } else if (weekdayNumber != 0 && weekdayNumber != 6 && IsHole(calendar, counts, day)) {
            run.Add(day, day);
        }
        day += days{1};
        weekdayNumber = weekdayNumber == 6 ? 0 : weekdayNumber + 1;
    }
}

// Whether the market had a session in the week or month from `period`; true when that is not known.
bool HadSession(const DaysOfRecords& history, sys_days period, sys_days end) {
    // A period counts as having had a session unless the calendar knows each of its days and none
    // is a session.
    if (!history.market)
        return true;
    const TradingCalendar& calendar = TradingCalendar::Of(*history.market);
    for (sys_days day = period; day < end; day += days{1})
        if (!calendar.Knows(day) || calendar.IsSession(day))
            return true;
    return false;
}

void FindPeriodHoles(const DaysOfRecords& history, std::vector<Finding>& findings) {
    const Periodicity periodicity = history.periodicity;
    HoleRun run(findings, periodicity == Periodicity::Weekly ? "week" : "month");
    sys_days day = history.first;
    // The first and last periods hold the first and last records, so holes are found only between
    // them; `day` walks on from period to period and is never reset.
    for (sys_days period = PeriodOf(history.first, periodicity); period <= history.last;) {
        const sys_days next = NextPeriod(period, periodicity);
        bool has = false;
        for (; day < next && day <= history.last; day += days{1})
            has = has || history.Has(day);
        if (has)
            run.End();
        else if (HadSession(history, period, next))
            run.Add(period, next - days{1});
        period = next;
    }
}

} // namespace

DaysOfRecords DaysOfRecords::Of(std::size_t index, std::optional<Market> market, Periodicity periodicity,
                                const std::vector<sys_days>& dates) {
    DaysOfRecords days{index, market, periodicity, {}, {}, {}};
    // With no dates `present` stays empty, which is what Empty tests.
    if (dates.empty())
        return days;
    // The dates need not be sorted, and a duplicate sets the same bit again.
    const auto [low, high] = std::minmax_element(dates.begin(), dates.end());
    days.first = *low;
    days.last = *high;
    // (span + 64) / 64 words hold the span + 1 days: first and last 63 days apart fit one word, 64
    // apart need two.
    days.present.assign((static_cast<std::size_t>((days.last - days.first).count()) + 64) / 64, 0);
    for (const sys_days date : dates) {
        const auto offset = static_cast<std::size_t>((date - days.first).count());
        days.present[offset / 64] |= std::uint64_t{1} << (offset % 64);
    }
    return days;
}

bool DaysOfRecords::Has(sys_days day) const {
    if (present.empty() || day < first || day > last)
        return false;
    return HasAt(static_cast<std::size_t>((day - first).count()));
}

MarketDays::MarketDays(const std::vector<DaysOfRecords>& histories) {
    std::map<int, std::pair<sys_days, sys_days>> spans;
    for (const DaysOfRecords& history : histories) {
        if (history.Empty() || history.periodicity != Periodicity::Daily)
            continue;
        // Histories without a market share the key -1. On a new key the min and max below leave
        // the emplaced span as it is.
        auto [it, added] = spans.try_emplace(Key(history.market), history.first, history.last);
        it->second = {std::min(it->second.first, history.first), std::max(it->second.second, history.last)};
    }
    for (const auto& [key, span] : spans) {
        Counts& counts = counts_[key];
        counts.start = span.first;
        // One slot for each day of the market's span and one past its last, where a history ending
        // on that day puts its -1.
        const auto size = static_cast<std::size_t>((span.second - span.first).count()) + 2;
        counts.having.assign(size, 0);
        counts.covering.assign(size, 0);
    }
    for (const DaysOfRecords& history : histories) {
        if (history.Empty() || history.periodicity != Periodicity::Daily)
            continue;
        Counts& counts = counts_[Key(history.market)];
        const auto offset = static_cast<std::size_t>((history.first - counts.start).count());
        auto having = counts.having.begin() + static_cast<std::ptrdiff_t>(offset);
        // Only the days with a record add to the counts: a word's set bits one by one.
        for (std::size_t word = 0; word < history.present.size(); ++word)
            for (std::uint64_t bits = history.present[word]; bits != 0; bits &= bits - 1)
                ++having[static_cast<std::ptrdiff_t>(64 * word) + std::countr_zero(bits)];
        // Covering is built as differences, +1 at the history's first day and -1 the day after its
        // last; the running sum below makes a history over offsets 2 to 4 count at 2, 3 and 4
        // only.
        ++counts.covering[offset];
        --counts.covering[offset + history.DayCount()];
    }
    for (auto& [key, counts] : counts_)
        for (std::size_t i = 1; i < counts.covering.size(); ++i)
            counts.covering[i] += counts.covering[i - 1];
}

const MarketDays::Counts* MarketDays::Of(std::optional<Market> market) const {
    const auto it = counts_.find(Key(market));
    return it == counts_.end() ? nullptr : &it->second;
}

void FindHolesAndClosedDays(const DaysOfRecords& history, const MarketDays& markets,
                            std::vector<Finding>& findings) {
    if (history.Empty())
        return;
    // Only daily histories are judged with the other histories' counts; weekly and monthly ones
    // use their market's calendar alone.
    if (history.periodicity == Periodicity::Daily)
        FindDailyHoles(history, markets, findings);
    else
        FindPeriodHoles(history, findings);
}

} // namespace tessaly
