// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/securityrow.h"

#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/fileends.h"
#include "core/datafile/securityfiles.h"

#include <algorithm>
#include <utility>

namespace tessaly {

// The text is read for its day before it is moved into the result, so the row keeps the file's
// text exactly while the day, when there is one, orders the list.
ListedDate ReadListedDate(std::string text) {
    auto day = ReadStoredDate(text);
    return {std::move(text), day};
}

std::optional<SecurityRow> ReadSecurityRow(const std::filesystem::path& path, bool withRecordCount) {
    // One tail long enough for the largest of the three needs serves the last date, the trend and
    // the periodicity, so the file is read once at each end.
    const FileEnds file(path, std::max({kTailForLastDate, kTailForTrend, kTailForPeriodicity}));
    if (!file.IsOpen())
        return std::nullopt;
    SecurityRow row;
    row.fileName = path.filename().string();
    row.symbol = SymbolFromFileName(row.fileName);
    row.stamp = file.Stamp();
    row.periodicity = PeriodicityOfTail(file.Tail());
    row.firstDate = ReadListedDate(FirstDateOfLines(file.Header(), file.FirstRecord()));
    row.lastDate = ReadListedDate(LastDateOfTail(file.Tail()));
    row.trend = TrendOfTail(file.Tail());
    if (withRecordCount) {
        const std::uint64_t lines = file.CountLines();
        // A count of 0 stays 0 instead of wrapping the unsigned subtraction; otherwise one line
        // fewer than counted is shown, so 4 counted lines show as 3 records.
        row.records = lines == 0 ? 0 : static_cast<std::int64_t>(lines - 1);
    }
    return row;
}

SecurityFileNames ScanSecurityFileNames(const std::filesystem::path& folder) {
    SecurityFileNames names;
    std::error_code error;
    // With an error_code, a folder that cannot be listed, or an entry that fails to advance, ends
    // the loop with the names gathered so far rather than throwing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // Names are filtered first, so only entries named like data files cost a query of their
        // type.
        if (!IsSecurityFileName(name))
            continue;
        // The types the listing already knows; only links cost a look at what they point to.
        std::error_code typeError;
        // Type errors are ignored: when the type cannot be found, as for a link to nothing, both
        // tests are false and the entry goes to unusual.
        if (it->is_regular_file(typeError))
            names.files.push_back(std::move(name));
        else if (!it->is_directory(typeError))
            names.unusual.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> ListSecurityFileNames(const std::filesystem::path& folder) {
    return ScanSecurityFileNames(folder).files;
}

std::string NotRegularText(std::string_view fileName) {
    return std::string(fileName) + ": not a regular file";
}

} // namespace tessaly
