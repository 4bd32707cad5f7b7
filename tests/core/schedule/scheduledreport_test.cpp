// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/scheduledreport.h"

#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessaly {
namespace {

// Only a run the timer started leaves the note, and the window takes it once.
TEST(ScheduledReport, OnlyATimersRunLeavesANoteWhichIsTakenOnce) {
    const test::TempFolder program;
    unsetenv("TESSALY_SCHEDULED_RUN");
    EXPECT_TRUE(NoteScheduledReport(program.Path()));
    EXPECT_FALSE(TakeScheduledReportNote(program.Path()));

    setenv("TESSALY_SCHEDULED_RUN", "1", 1);
    EXPECT_TRUE(NoteScheduledReport(program.Path()));
    EXPECT_TRUE(std::filesystem::exists(program / "scheduled-report-unseen"));
    EXPECT_FALSE(NoteScheduledReport(program / "missing"));
    unsetenv("TESSALY_SCHEDULED_RUN");
    EXPECT_TRUE(TakeScheduledReportNote(program.Path()));
    EXPECT_FALSE(TakeScheduledReportNote(program.Path()));
}

} // namespace
} // namespace tessaly
