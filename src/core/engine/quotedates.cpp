// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/quotedates.h"

#include "core/datafile/calendar.h"

namespace tessaly {

bool NoWeekdayBetween(std::chrono::year_month_day earlier, std::chrono::year_month_day later) {
    if (!earlier.ok())
        return true;
    for (auto day = NextDay(earlier); day < later; day = NextDay(day)) {
        if (!IsWeekend(day))
            return false;
    }
    return true;
}

} // namespace tessaly
