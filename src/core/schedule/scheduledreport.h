// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>

namespace tessaly {

// The scheduled update's service sets this variable, so that a download knows the timer started it.
inline constexpr std::string_view kScheduledRunVariable = "TESSALY_SCHEDULED_RUN";
// The note, in the program folder beside the report, that a scheduled run wrote a report the window
// has not shown yet.
inline constexpr std::string_view kScheduledReportNoteName = "scheduled-report-unseen";

// After a download has written its report: when the timer started the run, notes that the report
// is unseen. Reports success (true too when there was nothing to note).
bool NoteScheduledReport(const std::filesystem::path& programFolder);
// Whether a scheduled run's report is unseen; the note is removed, so the window shows it once.
bool TakeScheduledReportNote(const std::filesystem::path& programFolder);

} // namespace tessaly
