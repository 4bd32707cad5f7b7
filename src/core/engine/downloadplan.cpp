// SPDX-License-Identifier: GPL-3.0-or-later
// Planning the request for one security: which dates and which periodicity to ask for, given what
// its data file holds.
#include "core/base/folders.h"
#include "core/datafile/datafile.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/downloadobserver.h"

#include <algorithm>

namespace tessaly {

namespace {

// What the data file holds: its first and last dates as query date numbers (0 or less without
// them) and its periodicity as the engine counts it.
struct StoredHistory {
    int first = 0;
    int last = 0;
    int periodicity = 2;
};

StoredHistory ReadStoredHistory(const std::filesystem::path& folder, std::string_view symbol) {
    int first = 0;
    int last = 0;
    char letter = '-';
    if (const auto path = ExistingSecurityFile(folder, symbol)) {
        TextFile file(*path);
        if (file.IsOpen()) {
            first = StoredDateToNumber(GetFirstDate(file));
            last = StoredDateToNumber(GetLastDate(file));
            const std::string name = GetPeriodicity(file);
            letter = name.empty() ? '-' : name.front();
        }
    }
    StoredHistory stored;
    stored.first = first > 0 ? first - 100 : first;
    stored.last = last > 0 ? last - 100 : last;
    stored.periodicity = letter == 'D' ? 0 : (letter == 'W' ? 1 : 2);
    return stored;
}

} // namespace

int Downloader::DecideAndDownload(std::string_view symbol, int start, int end, int periodicity) {
    if (!IsUsableSymbol(symbol))
        return -1;
    const StoredHistory stored = ReadStoredHistory(folders_.CurrentFolder(), symbol);
    const int first = stored.first;
    const int last = stored.last;

    if (dialog_ != nullptr && dialog_->OverwriteAllRecords())
        return DownloadHistory(symbol, start, end, periodicity, 2);
    if (first >= last || stored.periodicity != periodicity || start < first) {
        // A download the run chooses itself never drops history the file holds.
        const int from = first > 0 ? std::min(start, first) : start;
        return DownloadHistory(symbol, from, end, periodicity, 2);
    }
    if (end > last) {
        int count = DownloadHistory(symbol, last, end, periodicity, 1);
        if (adjustment_ && !abort_ && count >= 0) {
            count = DownloadHistory(symbol, first, end, periodicity, 2);
            adjustment_ = false;
        }
        return count;
    }
    if (end == last && periodicity == 0) {
        const int count = FetchRecentQuote(symbol);
        if (count > 0)
            RefreshRow(symbol);
        return count;
    }
    return 0;
}

} // namespace tessaly
