// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

} // namespace tessaly
