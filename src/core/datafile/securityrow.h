// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/periodicity.h"
#include "core/datafile/regularfile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The date of a first or last record as the list shows it: the text the file holds, shown as it is
// ("0" or a header's word included), and the day it reads as, which orders the list. A damaged
// date keeps its place in that order (32-Jan-05 is a day of January 2005 that is not ok()); text
// that does not read as a date has no day.
struct ListedDate {
    std::string text;
    std::optional<std::chrono::year_month_day> day;

    bool operator==(const ListedDate&) const = default;
};

ListedDate ReadListedDate(std::string text);

// What the securities list shows of one security data file.
struct SecurityRow {
    std::string symbol;                     // the file name up to its last dot, in upper case, whole
    std::string fileName;                   // the real name on disk
    std::optional<Periodicity> periodicity; // nullopt when the records cannot tell it
    ListedDate firstDate;
    ListedDate lastDate;
    std::string trend;
    std::int64_t records = 0;
    // The file's size and time when it was opened to be read: a file written while it was read has
    // another stamp by now.
    FileStamp stamp;
};

// The row of one data file, read from its two ends alone unless the record count is asked for;
// nullopt when the file cannot be opened.
std::optional<SecurityRow> ReadSecurityRow(const std::filesystem::path& file, bool withRecordCount = false);
// The entries of a folder named like security data files, in the order the file system returns
// them: the regular files (or links to them), and the others that no reader may open, since a FIFO
// waits for a writer and a device may never end (folders are the library's own and left out).
struct SecurityFileNames {
    std::vector<std::string> files;
    std::vector<std::string> unusual;
};
SecurityFileNames ScanSecurityFileNames(const std::filesystem::path& folder);
// The regular files alone.
std::vector<std::string> ListSecurityFileNames(const std::filesystem::path& folder);
// "Z.csv: not a regular file", the words a skipped entry is named with.
std::string NotRegularText(std::string_view fileName);

} // namespace tessaly
