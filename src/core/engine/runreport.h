// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/engine/downloadreport.h"
#include "core/engine/runresult.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly {

// The details of the last download run beside report.txt: one line per symbol,
// "SYMBOL<TAB>RECORDS<TAB>STATUS<TAB>SOURCE", ending in LF, with the symbols the run never reached
// last ("not reached"). A tab, a line break, a backslash or another control character in a field
// is written as a backslash escape, so that every line keeps its four fields.
inline constexpr std::string_view kReportDetailsFileName = "report-details.tsv";
// The data folders the last run updated beside report.txt, one a line, each escaped as a details
// field is; empty when the run named none.
inline constexpr std::string_view kReportFoldersFileName = "report-folders.txt";

// The report files of a run. They are gathered while the run goes on and written whole when it
// ends, each to a temporary file that replaces the old one, both while other runs wait: two runs
// that end together never mix their lines, the last one to end owns both files, and a run killed
// on its way leaves the report of the run before it.
class RunReport {
public:
    // Checks that the report files can be written into folder and removes what a run killed while
    // writing them left there; false (with Error()) when they cannot. The old report stays.
    bool Create(const std::filesystem::path& folder);
    // The report line of a symbol the run asked for, in both files.
    void Write(const SymbolOutcome& outcome);
    // A symbol the run never reached: a details line only.
    void WriteUnreached(std::string_view symbol);
    // A data folder the run updates; a folder named again is kept once.
    void NameFolder(const std::filesystem::path& dataFolder);
    // Replaces the report files with the lines written; false (with Error()) when that fails.
    bool Publish();
    const std::string& Error() const;

private:
    void WriteDetails(std::string_view symbol, int records, std::string_view status, std::string_view source);

    std::filesystem::path folder_;
    std::string counts_;
    std::string details_;
    std::string folders_;
    std::string error_;
};

} // namespace tessaly
