// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/periodicity.h"
#include "core/datafile/textfile.h"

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

// The text before the first comma (the whole text when it has none).
std::string_view FirstField(std::string_view line);
// Field `index` (0-based) of a comma-separated line; empty when the line has fewer fields.
std::string_view Field(std::string_view line, std::size_t index);

} // namespace tessaly
