// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/datenumber.h"
#include "core/datafile/periodicity.h"
#include "core/datafile/textfile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The security data file: a header line, then one record per line (date, open, high, low, close,
// volume, adjusted close), oldest first, CR LF between lines and none after the last one.
// Every operation starts from the beginning of the file; none of them closes it.

inline constexpr std::string_view kSecurityFileHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

// Whether `path` is a library's data file: a file whose first line is kSecurityFileHeader.
bool IsLibraryDataFile(const std::filesystem::path& path);

// The date field of the first record; "0" for a file with no line, empty for a header-only file.
std::string GetFirstDate(TextFile& file);
// The text before the first comma of the last line; "0" for a file with no line.
std::string GetLastDate(TextFile& file);
// The periodicity told from the gaps between the last records (see PeriodicityOfTail); nullopt when
// they cannot tell it.
std::optional<Periodicity> GetPeriodicity(TextFile& file);
// The number of lines after the header.
std::int64_t GetRecordCount(TextFile& file);
// One of "+", "-", "=" per record among the last five ("=" for each missing record).
std::string GetTrend(TextFile& file);

// The same values from lines already read, for readers that fetch the file's ends themselves.
// `header` and `firstRecord` are the file's first two lines, nullopt where the file has fewer.
std::string FirstDateOfLines(const std::optional<std::string_view>& header,
                             const std::optional<std::string_view>& firstRecord);
// These take the file's last lines, at least as many as the constant of each names (more do no harm).
inline constexpr std::size_t kTailForLastDate = 1;
inline constexpr std::size_t kTailForTrend = 6;
// The last eleven records give the ten gaps the periodicity is told from, and one line more is the
// header when the file holds no more records than that.
inline constexpr std::size_t kTailForPeriodicity = 12;
std::string LastDateOfTail(const TextFile::Tail& tail);
std::string TrendOfTail(const TextFile::Tail& tail);
// The median of the gaps in days between the last records' dates (the lower of the middle two of an
// even count): up to 4 days is daily, up to 10 weekly, more monthly. Holidays and a missing week or two at
// the end do not move the median, where a guess from the first records alone read many daily files as weekly.
// Unreadable dates are left out; one readable date counts as weekly, none cannot tell.
std::optional<Periodicity> PeriodicityOfTail(const TextFile::Tail& tail);

// The writers take a block of records, each preceded by a line break, in ascending date order.
// They replace the file crash-safe and report whether the new content reached the disk.
bool ReplaceLastRecord(TextFile& file, std::string_view text);
bool AppendRecords(TextFile& file, std::string_view text);
bool CreateWithHeader(TextFile& file, std::string_view text);

// The date number of a stored date (5-Jan-05 gives 20050105); 0 for "0" and for text without a
// hyphen. A two-digit year not above the current year's last two digits is in this century, any
// other in the last one.
DateNumber StoredDateToNumber(std::string_view text);
// The date of a stored date's fields as StoredDateToNumber reads them, checked for nothing more: a
// damaged file's 32-Jan-05 is year 2005, month 1, day 32, which is not ok() but keeps its place in
// the order of dates. nullopt for "0" and for text without a hyphen.
std::optional<std::chrono::year_month_day> ReadStoredDate(std::string_view text);
// The same with the current year given, for readers of many dates at once, who ask the clock once.
DateNumber StoredDateToNumber(std::string_view text, std::chrono::year currentYear);
std::optional<std::chrono::year_month_day> ReadStoredDate(std::string_view text,
                                                          std::chrono::year currentYear);
// True exactly when the first hyphen of text is at position 4, as in 2005-01-05.
bool IsIsoDate(std::string_view text);
// 2005-01-05 gives 5-Jan-05.
std::string IsoDateToStored(std::string_view text);
// An ISO date as it reads once written in the stored form, ReadStoredDate(IsoDateToStored(text)), so
// its year folds into the century as a stored year does; for readers of many dates, without the
// stored text in between.
std::optional<std::chrono::year_month_day> ReadIsoDateAsStored(std::string_view text,
                                                               std::chrono::year currentYear);

// The text before the first comma (the whole text when it has none).
std::string_view FirstField(std::string_view line);
// Field `index` (0-based) of a comma-separated line; empty when the line has fewer fields.
std::string_view Field(std::string_view line, std::size_t index);

} // namespace tessaly
