// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/securityrow.h"

#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/fileends.h"
#include "core/datafile/securityfiles.h"

#include <algorithm>
#include <utility>

namespace tessaly {

ListedDate ReadListedDate(std::string text) {
    auto day = ReadStoredDate(text);
    return {std::move(text), day};
}

std::optional<SecurityRow> ReadSecurityRow(const std::filesystem::path& path, bool withRecordCount) {
    const FileEnds file(path, std::max({kTailForLastDate, kTailForTrend, kTailForPeriodicity}));
    if (!file.IsOpen())
        return std::nullopt;
    SecurityRow row;
    row.fileName = path.filename().string();
    row.symbol = SymbolFromFileName(row.fileName);
    row.periodicity = PeriodicityOfTail(file.Tail());
    row.firstDate = ReadListedDate(FirstDateOfLines(file.Header(), file.FirstRecord()));
    row.lastDate = ReadListedDate(LastDateOfTail(file.Tail()));
    row.trend = TrendOfTail(file.Tail());
    if (withRecordCount) {
        const std::uint64_t lines = file.CountLines();
        row.records = lines == 0 ? 0 : static_cast<std::int64_t>(lines - 1);
    }
    return row;
}

std::vector<std::string> ListSecurityFileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (IsSecurityFileName(name))
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace tessaly
