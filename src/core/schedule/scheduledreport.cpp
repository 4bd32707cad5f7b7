// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/scheduledreport.h"

#include "core/datafile/atomicfile.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace tessaly {

bool NoteScheduledReport(const std::filesystem::path& programFolder) {
    const char* scheduled = std::getenv(std::string(kScheduledRunVariable).c_str());
    // Unset or empty means the timer did not start this run; having nothing to note counts as
    // success.
    if (scheduled == nullptr || scheduled[0] == '\0')
        return true;
    // The note is an empty file; only its existence matters.
    return AtomicFile::WriteWhole(programFolder / kScheduledReportNoteName, "");
}

bool TakeScheduledReportNote(const std::filesystem::path& programFolder) {
    std::error_code error;
    // True only when a note existed and was removed; a missing note and a failure caught in
    // `error` rather than thrown both give false.
    return std::filesystem::remove(programFolder / kScheduledReportNoteName, error);
}

} // namespace tessaly
