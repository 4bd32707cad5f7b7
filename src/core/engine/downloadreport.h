// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The report of the last download run: "report.txt" in the program folder, one line per security
// (symbol, ",", records gained or changed; -1 for a symbol the quote service does not know or the engine
// refuses), each ending in CR LF, in the order the run processed them. A control character or a
// backslash in a symbol is escaped as in the details file (see RunReport).
inline constexpr std::string_view kReportFileName = "report.txt";

// One row of the Last Download Report: the Records, Symbol and Status columns and the icon (0 the
// red cross, 1 the green tick).
struct ReportRow {
    std::string records;
    std::string symbol;
    std::string status;
    int icon = 0;

    bool operator==(const ReportRow&) const = default;
};

ReportRow ReportRowOf(std::string_view line);
// The rows of a report file in the dialog's order, the last security first; none when the file
// cannot be read.
std::vector<ReportRow> ReadReportRows(const std::filesystem::path& path);

} // namespace tessaly
