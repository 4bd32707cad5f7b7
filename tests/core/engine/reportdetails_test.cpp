// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/reportdetails.h"
#include "core/engine/runreport.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

struct KindCase {
    const char* status;
    ReportKind kind;
};

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.status);
}

class KindOfStatusTest : public testing::TestWithParam<KindCase> {};

TEST_P(KindOfStatusTest, ReadsTheEnginesWord) {
    EXPECT_EQ(KindOfStatus(GetParam().status), GetParam().kind) << GetParam().status;
}

INSTANTIATE_TEST_SUITE_P(Statuses, KindOfStatusTest,
                         testing::Values(KindCase{"updated", ReportKind::Updated},
                                         KindCase{"updated (2 bad bars dropped)", ReportKind::Updated},
                                         KindCase{"no new data", ReportKind::NoNewData},
                                         KindCase{"no new data (1 bad bars dropped)", ReportKind::NoNewData},
                                         KindCase{"not found", ReportKind::InvalidSymbol},
                                         KindCase{"cancelled", ReportKind::Cancelled},
                                         KindCase{"not reached", ReportKind::NotReached},
                                         KindCase{"rate limited", ReportKind::Failed},
                                         KindCase{"server error 503", ReportKind::Failed},
                                         KindCase{"network: connection refused", ReportKind::Failed},
                                         KindCase{"disk full", ReportKind::Failed},
                                         KindCase{"bad answer: no prices", ReportKind::Failed},
                                         KindCase{"updatedX", ReportKind::Failed},
                                         KindCase{"", ReportKind::Failed}));

// What the engine writes reads back whole, control characters and all, in the run's order.
TEST(ReportDetailsTest, ReadsBackWhatTheRunWrote) {
    TempFolder folder;
    RunReport report;
    ASSERT_TRUE(report.Create(folder.Path()));
    EXPECT_TRUE(report.Write({"MSFT", 250, "updated", "chart", 0, false}));
    EXPECT_TRUE(report.Write({"XYZQ", -1, "not found", "csv", 0, false}));
    EXPECT_TRUE(report.Write({"A\\B", 0, "bad answer: a\tb\r\nc\x01", "", 0, true}));
    EXPECT_TRUE(report.Write({"IBM", 0, "cancelled", "", 0, false}));
    EXPECT_TRUE(report.WriteUnreached("AAPL"));
    report.Close();
    const auto details = ReadReportDetails(folder / "report.txt");
    EXPECT_EQ(details, (std::vector<ReportDetail>{
                           {"MSFT", 250, "updated", "chart", ReportKind::Updated},
                           {"XYZQ", -1, "not found", "csv", ReportKind::InvalidSymbol},
                           {"A\\B", 0, "bad answer: a\tb\r\nc\x01", "", ReportKind::Failed},
                           {"IBM", 0, "cancelled", "", ReportKind::Cancelled},
                           {"AAPL", 0, "not reached", "", ReportKind::NotReached},
                       }));
    const ReportCounts counts = CountReportKinds(details);
    EXPECT_EQ(counts.updated, 1);
    EXPECT_EQ(counts.noNewData, 0);
    EXPECT_EQ(counts.invalidSymbols, 1);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.cancelled, 1);
    EXPECT_EQ(counts.notReached, 1);
}

// A folder with only the report file (a run of an older version) still gives its securities.
TEST(ReportDetailsTest, FallsBackToTheReportFile) {
    TempFolder folder;
    const auto report = folder.Write("report.txt", "MSFT,250\r\nXYZQ,-1\r\nIBM,0\r\n");
    EXPECT_EQ(ReadReportDetails(report), (std::vector<ReportDetail>{
                                             {"MSFT", 250, "updated", "", ReportKind::Updated},
                                             {"XYZQ", 0, "not found", "", ReportKind::InvalidSymbol},
                                             {"IBM", 0, "no new data", "", ReportKind::NoNewData},
                                         }));
    EXPECT_TRUE(ReadReportDetails(folder / "missing" / "report.txt").empty());
}

// A line short of fields reads with what it has; an escape the engine never writes gives its letter.
TEST(ReportDetailsTest, ShortLinesAndStrayEscapesStillRead) {
    TempFolder folder;
    folder.Write("report-details.tsv", "ODD\nX\tnine\tno new data\nY\t3\tweird \\q\\x4\\\n");
    EXPECT_EQ(ReadReportDetails(folder / "report.txt"),
              (std::vector<ReportDetail>{{"ODD", 0, "", "", ReportKind::Failed},
                                         {"X", 0, "no new data", "", ReportKind::NoNewData},
                                         {"Y", 3, "weird qx4\\", "", ReportKind::Failed}}));
}

} // namespace
} // namespace tessaly::test
