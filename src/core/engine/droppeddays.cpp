// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/droppeddays.h"

#include "core/datafile/calendar.h"
#include "core/datafile/healthjournal.h"

#include <algorithm>

namespace tessaly {

std::chrono::year_month_day FirstOfSessions(std::chrono::year_month_day last, Periodicity periodicity,
                                            int sessions) {
    using namespace std::chrono;
    // Weekly and monthly windows are whole periods and return at once; daily falls through to the
    // weekday walk below, which knows weekends but no holidays.
    switch (periodicity) {
    case Periodicity::Daily:
        break;
    case Periodicity::Weekly:
        return year_month_day(sys_days(PeriodStart(last, periodicity)) - weeks(sessions - 1));
    case Periodicity::Monthly:
        // Months are subtracted from a first of the month, so the result is always a valid day.
        return PeriodStart(last, periodicity) - months(sessions - 1);
    }
    year_month_day day = last;
    // Last counts only when it is a weekday. For a Monday last and 10 sessions, the Monday counts
    // 1, the week before adds 5, and the count reaches 10 on the Tuesday of the week before that.
    for (int counted = IsWeekend(day) ? 0 : 1; counted < sessions;) {
        day = PreviousDay(day);
        counted += IsWeekend(day) ? 0 : 1;
    }
    return day;
}

void DroppedDays::Load(const std::filesystem::path& journal) {
    // Cleared first, so a reload holds only this journal; a dropped-bar entry without a day cannot
    // be matched to a date and is skipped.
    days_.clear();
    for (const JournalEntry& entry : ReadJournal(journal)) {
        if (entry.event == JournalEvent::BadBarDropped && entry.day)
            days_[entry.file.lexically_normal()].push_back(*entry.day);
    }
    for (auto& [file, days] : days_) {
        std::ranges::sort(days);
        // Duplicates across journal entries collapse, and the oldest-first order lets EarliestHole
        // return its first match.
        days.erase(std::unique(days.begin(), days.end()), days.end());
    }
}

bool DroppedDays::Remembers(const std::filesystem::path& file) const {
    return days_.contains(file.lexically_normal());
}

std::optional<std::chrono::year_month_day>
DroppedDays::EarliestHole(const std::filesystem::path& file, std::chrono::year_month_day last,
                          Periodicity periodicity,
                          const std::vector<std::chrono::year_month_day>& present) const {
    const auto found = days_.find(file.lexically_normal());
    // An unreadable last date gives no window and so no hole.
    if (found == days_.end() || !last.ok())
        return std::nullopt;
    const auto first = FirstOfSessions(last, periodicity, kSessions);
    for (const auto day : found->second) {
        // The window is from first up to but not including last, and a day already among present
        // is filled again, not a hole.
        if (day >= first && day < last && std::ranges::find(present, day) == present.end())
            return day;
    }
    return std::nullopt;
}

} // namespace tessaly
