// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/downloadreport.h"
#include "core/engine/runreport.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Rows come back in reverse file order, each line split at its first comma into symbol and count:
// "A,B,1" gives symbol A with count text "B,1", and "ODD", which has no comma, gives an empty
// symbol. Only the exact texts -1 and 0 change the status, with -1 shown as Invalid symbol and
// count 0. Any other text, even 00, is a Success. A missing file gives no rows.
TEST(DownloadReportTest, RowsComeLastSecurityFirstWithStatusAndIcon) {
    TempFolder folder;
    const auto path = folder.Write("report.txt", "MSFT,250\r\nXYZQ,-1\r\nIBM,0\r\nODD\r\nA,B,1\r\n-,00\r\n");
    EXPECT_EQ(ReadReportRows(path), (std::vector<ReportRow>{{"00", "-", "Success", 1},
                                                            {"B,1", "A", "Success", 1},
                                                            {"ODD", "", "Success", 1},
                                                            {"0", "IBM", "No new data available", 0},
                                                            {"0", "XYZQ", "Invalid symbol", 0},
                                                            {"250", "MSFT", "Success", 1}}));
    EXPECT_TRUE(ReadReportRows(folder / "missing.txt").empty());
}

// The short report holds only symbols with a count. It doubles the backslash and leaves out the
// unreached IBM. The details file escapes tabs, line breaks and other control characters, so every
// line keeps four tab-separated fields.
TEST(DownloadReportTest, DetailsKeepFourFieldsWhateverTheTextHolds) {
    TempFolder folder;
    RunReport report;
    ASSERT_TRUE(report.Create(folder.Path()));
    report.Write({.symbol = "MSFT", .kind = OutcomeKind::Updated, .records = 250, .source = "chart"});
    report.Write({.symbol = "A\\B",
                  .kind = OutcomeKind::Failed,
                  .error = SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "a\tb\r\nc\x01"}});
    report.WriteUnreached("IBM");
    ASSERT_TRUE(report.Publish());
    EXPECT_EQ(folder.Read("report.txt"), "MSFT,250\r\nA\\\\B,0\r\n");
    EXPECT_EQ(folder.Read("report-details.tsv"), "MSFT\t250\tupdated\tchart\n"
                                                 "A\\\\B\t0\tbad answer: a\\tb\\r\\nc\\x01\t\n"
                                                 "IBM\t0\tnot reached\t\n");
    // Create fails on a path that is a file and leaves an error text.
    EXPECT_FALSE(report.Create(folder / "report.txt"));
    EXPECT_FALSE(report.Error().empty());
}

} // namespace
} // namespace tessaly::test
