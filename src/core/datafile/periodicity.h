// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// How far apart the records of a price history lie.
enum class Periodicity { Daily, Weekly, Monthly };

// The word the data file's listing, the securities list and the command line show: Daily, Weekly,
// Monthly.
std::string_view PeriodicityName(Periodicity periodicity);
// The word of a periodicity, or "-" for a file whose periodicity cannot be told.
std::string_view PeriodicityText(std::optional<Periodicity> periodicity);
// Reads one of the three words as written above.
std::optional<Periodicity> ParsePeriodicityName(std::string_view text);
// The command line's words: the three words in lower case (daily, weekly, monthly).
std::string PeriodicityArgument(Periodicity periodicity);
std::optional<Periodicity> ParsePeriodicityArgument(std::string_view text);
// The first letter of the word: D, W or M, as the ASCII output and MetaStock records carry it.
char PeriodicityLetter(Periodicity periodicity);

// The date a bar of the periodicity holding `date` carries in the library: the day itself for a
// daily bar, the Monday of its week for a weekly one and the first of its month for a monthly one,
// holiday or not, whichever day a source dates it by. A date that is no calendar date stays as it is.
std::chrono::year_month_day PeriodStart(std::chrono::year_month_day date, Periodicity periodicity);

} // namespace tessaly
