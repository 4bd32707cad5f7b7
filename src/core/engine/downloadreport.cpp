// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/downloadreport.h"

#include "core/datafile/textfile.h"

#include <algorithm>

namespace tessaly {

ReportRow ReportRowOf(std::string_view line) {
    ReportRow row;
    // The line is split at its first comma only; a line with no comma is all count and no symbol,
    // so "5" gives symbol "" and records "5".
    const auto comma = line.find(',');
    const std::string_view count = comma == std::string_view::npos ? line : line.substr(comma + 1);
    row.symbol = comma == std::string_view::npos ? std::string{} : std::string(line.substr(0, comma));
    // Only the exact texts "-1" and "0" are failures; any other count, even empty or not a number,
    // is shown as records with the green tick, as "ABC,12" gives "12" and "Success".
    if (count == "-1") {
        row.records = "0";
        row.status = "Invalid symbol";
        row.icon = 0;
    } else if (count == "0") {
        row.records = "0";
        row.status = "No new data available";
        row.icon = 0;
    } else {
        row.records = std::string(count);
        row.status = "Success";
        row.icon = 1;
    }
    return row;
}

std::vector<ReportRow> ReadReportRows(const std::filesystem::path& path) {
    std::vector<ReportRow> rows;
    TextFile file(path);
    if (!file.IsOpen())
        return rows;
    std::string line;
    while (file.ReadLine(line))
        rows.push_back(ReportRowOf(line));
    std::reverse(rows.begin(), rows.end());
    return rows;
}

} // namespace tessaly
