// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/reportdetails.h"
#include "core/engine/runreport.h"
#include "support/casename.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace tessaly::test {
namespace {

// A status as written in the details file, and the kind it must read back as.
struct KindCase {
    const char* status;
    OutcomeKind kind;
};

// Prints only the quoted status, so gtest names a failing case by it.
void PrintTo(const KindCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.status);
}

class DetailsStatusTest : public testing::TestWithParam<KindCase> {};

// A status reads as the kind whose words it starts with; any other words are a failure's reason.
TEST_P(DetailsStatusTest, ReadsTheKindOfTheStatus) {
    TempFolder folder;
    // One tab-separated line of symbol, records, status and source, ended by LF; no report.txt is
    // written.
    folder.Write("report-details.tsv", std::string("S\t0\t") + GetParam().status + "\tcsv\n");
    // Given the path of report.txt, it reads report-details.tsv from the same folder, since only
    // that file exists here.
    const auto details = ReadReportDetails(folder / "report.txt");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].kind, GetParam().kind) << GetParam().status;
    // The status is kept word for word, its bracketed suffix included.
    EXPECT_EQ(details[0].status, GetParam().status);
}

// The prefix must end at a word: "updated (2 bad bars dropped)" reads as Updated, while "updatedX"
// does not. "not found" maps to InvalidSymbol, and any other text, the empty one too, maps to
// Failed.
INSTANTIATE_TEST_SUITE_P(Statuses, DetailsStatusTest,
                         testing::Values(KindCase{"updated", OutcomeKind::Updated},
                                         KindCase{"updated (2 bad bars dropped)", OutcomeKind::Updated},
                                         KindCase{"no new data", OutcomeKind::NoNewData},
                                         KindCase{"no new data (1 bad bars dropped)", OutcomeKind::NoNewData},
                                         KindCase{"not found", OutcomeKind::InvalidSymbol},
                                         KindCase{"cancelled", OutcomeKind::Cancelled},
                                         KindCase{"cancelled (1 bad bars dropped)", OutcomeKind::Cancelled},
                                         KindCase{"not reached", OutcomeKind::NotReached},
                                         KindCase{"rate limited", OutcomeKind::Failed},
                                         KindCase{"server error 503", OutcomeKind::Failed},
                                         KindCase{"network: connection refused", OutcomeKind::Failed},
                                         KindCase{"disk full", OutcomeKind::Failed},
                                         KindCase{"bad answer: no prices", OutcomeKind::Failed},
                                         KindCase{"updatedX", OutcomeKind::Failed},
                                         KindCase{"", OutcomeKind::Failed}),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "server error 503" gives server_error_503; the empty status would
                             // give an empty name, which gtest rejects, so it becomes "empty".
                             std::string name;
                             for (const char c : std::string_view(info.param.status))
                                 name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             return name.empty() ? std::string("empty") : name;
                         });

// Designated initializers must follow the member order of SymbolOutcome; the error is moved in.
SymbolOutcome Outcome(const char* symbol, OutcomeKind kind, int records, std::optional<SymbolError> error,
                      const char* source) {
    return {.symbol = symbol, .kind = kind, .records = records, .error = std::move(error), .source = source};
}

// What the engine writes reads back whole, control characters and all, in the run's order.
TEST(ReportDetailsTest, ReadsBackWhatTheRunWrote) {
    TempFolder folder;
    RunReport report;
    ASSERT_TRUE(report.Create(folder.Path()));
    report.Write(Outcome("MSFT", OutcomeKind::Updated, 250, std::nullopt, "chart"));
    report.Write(Outcome("XYZQ", OutcomeKind::InvalidSymbol, 0, std::nullopt, "csv"));
    // The detail holds a tab, CR, LF and a control character, and all of them must survive the
    // round trip through the tab-separated file.
    report.Write(Outcome("A\\B", OutcomeKind::Failed, 0,
                         SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "a\tb\r\nc\x01"}, ""));
    report.Write(
        Outcome("IBM", OutcomeKind::Cancelled, 0, SourceError{.kind = SourceErrorKind::Cancelled}, ""));
    report.Write(Outcome("AB\nCD", OutcomeKind::InvalidSymbol, 0, SymbolFault::LineBreak, ""));
    // A symbol the run never got to has no outcome, only this line.
    report.WriteUnreached("AAPL");
    ASSERT_TRUE(report.Publish());
    const auto details = ReadReportDetails(folder / "report.txt");
    // InvalidSymbol rows read back with -1 records, though 0 was given. A failure's status is its
    // error kind's words, then ": " and the detail. A cancelled source error reads as just
    // "cancelled".
    EXPECT_EQ(details,
              (std::vector<ReportDetail>{
                  {"MSFT", 250, "updated", "chart", OutcomeKind::Updated},
                  {"XYZQ", -1, "not found", "csv", OutcomeKind::InvalidSymbol},
                  {"A\\B", 0, "bad answer: a\tb\r\nc\x01", "", OutcomeKind::Failed},
                  {"IBM", 0, "cancelled", "", OutcomeKind::Cancelled},
                  {"AB\nCD", -1, "not a valid symbol: it holds a line break", "", OutcomeKind::InvalidSymbol},
                  {"AAPL", 0, "not reached", "", OutcomeKind::NotReached},
              }));
    // The not-found and the refused symbol both count as invalid, so the six details split 1, 0,
    // 2, 1, 1, 1.
    const ReportCounts counts = CountReportKinds(details);
    EXPECT_EQ(counts.updated, 1);
    EXPECT_EQ(counts.noNewData, 0);
    EXPECT_EQ(counts.invalidSymbols, 2);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.cancelled, 1);
    EXPECT_EQ(counts.notReached, 1);
}

// A folder with only the report file (a run of an older version) still gives its securities.
TEST(ReportDetailsTest, FallsBackToTheReportFile) {
    TempFolder folder;
    // The older format holds symbol,count lines ended by CRLF. 250 reads as updated, -1 as not
    // found with 0 records, and 0 as no new data; no source is known.
    const auto report = folder.Write("report.txt", "MSFT,250\r\nXYZQ,-1\r\nIBM,0\r\n");
    EXPECT_EQ(ReadReportDetails(report), (std::vector<ReportDetail>{
                                             {"MSFT", 250, "updated", "", OutcomeKind::Updated},
                                             {"XYZQ", 0, "not found", "", OutcomeKind::InvalidSymbol},
                                             {"IBM", 0, "no new data", "", OutcomeKind::NoNewData},
                                         }));
    // A report in a folder that doesn't exist reads as no details, not as an error.
    EXPECT_TRUE(ReadReportDetails(folder / "missing" / "report.txt").empty());
}

// An expected row of nullopt means the detail is left out of the printed report.
struct PrintedCase {
    const char* name;
    ReportDetail detail;
    std::optional<ReportRow> row;
};

void PrintTo(const PrintedCase& c, std::ostream* out) {
    *out << c.name;
}

class PrintedRowTest : public testing::TestWithParam<PrintedCase> {};

// The printed report keeps its three columns; only a source that answered with nothing new is "No
// new data available", every failure and stop gives its own words.
TEST_P(PrintedRowTest, GivesEachKindItsStatus) {
    // PrintedRowOf gives the row that the printed report shows for a detail, or nullopt for none.
    EXPECT_EQ(PrintedRowOf(GetParam().detail), GetParam().row);
}

// A row holds the records as text, the symbol, the status, and a last value of 1 only in the
// Updated case. Records of -1 print as "0", and every InvalidSymbol prints "Invalid symbol",
// whatever its reason. A NotReached detail prints no row.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PrintedRowTest,
    testing::Values(
        PrintedCase{"Updated",
                    {"MSFT", 250, "updated", "chart", OutcomeKind::Updated},
                    ReportRow{"250", "MSFT", "Success", 1}},
        PrintedCase{"NoNewData",
                    {"IBM", 0, "no new data", "chart", OutcomeKind::NoNewData},
                    ReportRow{"0", "IBM", "No new data available", 0}},
        PrintedCase{"NotFound",
                    {"XYZQ", -1, "not found", "chart", OutcomeKind::InvalidSymbol},
                    ReportRow{"0", "XYZQ", "Invalid symbol", 0}},
        PrintedCase{"Refused",
                    {"AB CD", -1, "not a valid symbol: it holds a blank", "", OutcomeKind::InvalidSymbol},
                    ReportRow{"0", "AB CD", "Invalid symbol", 0}},
        PrintedCase{"ServerError",
                    {"A", 0, "server error 503", "", OutcomeKind::Failed},
                    ReportRow{"0", "A", "server error 503", 0}},
        PrintedCase{"RateLimited",
                    {"B", 0, "rate limited", "", OutcomeKind::Failed},
                    ReportRow{"0", "B", "rate limited", 0}},
        PrintedCase{
            "TimeLimit",
            {"C", 0, "transient: no complete answer within the time limit of 60 s", "", OutcomeKind::Failed},
            ReportRow{"0", "C", "transient: no complete answer within the time limit of 60 s", 0}},
        PrintedCase{
            "DiskFull", {"D", 0, "disk full", "", OutcomeKind::Failed}, ReportRow{"0", "D", "disk full", 0}},
        PrintedCase{"Cancelled",
                    {"E", 0, "cancelled", "", OutcomeKind::Cancelled},
                    ReportRow{"0", "E", "cancelled", 0}},
        PrintedCase{"NotReached", {"F", 0, "not reached", "", OutcomeKind::NotReached}, std::nullopt}),
    NameFrom<&PrintedCase::name>());

// A line short of fields reads with what it has; an escape the engine never writes gives its letter.
TEST(ReportDetailsTest, ShortLinesAndStrayEscapesStillRead) {
    TempFolder folder;
    // The first line holds only a symbol, the second a records field that is no number, and the
    // third a status with \q, \x4 and a trailing backslash.
    folder.Write("report-details.tsv", "ODD\nX\tnine\tno new data\nY\t3\tweird \\q\\x4\\\n");
    // Missing fields read as 0 or empty, and records that are no number read as 0. An empty status
    // is a failure. \q gives q, \x4 gives x4, and the lone trailing backslash stays.
    EXPECT_EQ(ReadReportDetails(folder / "report.txt"),
              (std::vector<ReportDetail>{{"ODD", 0, "", "", OutcomeKind::Failed},
                                         {"X", 0, "no new data", "", OutcomeKind::NoNewData},
                                         {"Y", 3, "weird qx4\\", "", OutcomeKind::Failed}}));
}

} // namespace
} // namespace tessaly::test
