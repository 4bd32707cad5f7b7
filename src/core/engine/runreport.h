// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/engine/downloadreport.h"
#include "core/engine/runresult.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly {

// The details of the last download run beside report.txt: one line per symbol,
// "SYMBOL<TAB>RECORDS<TAB>STATUS<TAB>SOURCE", ending in LF, with the symbols the run never reached
// last ("not reached"). A tab, a line break, a backslash or another control character in a field
// is written as a backslash escape, so that every line keeps its four fields.
inline constexpr std::string_view kReportDetailsFileName = "report-details.tsv";

// Writes both report files of a run as it goes on.
class RunReport {
public:
    // Replaces both reports in folder with empty files; false (with Error()) when that fails.
    bool Create(const std::filesystem::path& folder);
    // The report line of a symbol the run asked for, in both files.
    bool Write(const SymbolOutcome& outcome);
    // A symbol the run never reached: a details line only.
    bool WriteUnreached(std::string_view symbol);
    void Close();
    const std::string& Error() const;

private:
    bool WriteDetails(std::string_view symbol, int records, std::string_view status, std::string_view source);

    ReportWriter counts_;
    std::filesystem::path detailsPath_;
    std::FILE* details_ = nullptr;
    std::string error_;
};

// A field of the details file with its control characters and backslashes escaped.
std::string DetailsField(std::string_view text);

} // namespace tessaly
