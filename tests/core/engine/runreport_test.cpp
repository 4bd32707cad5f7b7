// SPDX-License-Identifier: GPL-3.0-or-later
// The report files of a run, written whole when it ends, and the symbols and data files a run
// refuses by name.
#include "core/base/tsvfield.h"
#include "core/engine/reportdetails.h"
#include "core/engine/runreport.h"
#include "support/casename.h"
#include "support/enginefakes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

class RunReportTest : public EngineTest {};

// The report of the run before stays until this run ends; a half-written one of a run killed while
// it wrote its report is cleared away.
TEST_F(RunReportTest, OldReportStaysUntilTheRunEnds) {
    program_.Write("report.txt", "OLD,1\r\n");
    program_.Write(".report-details.tsv.tmp-abcd1234", "half");
    RunReport report;
    ASSERT_TRUE(report.Create(program_.Path()));
    report.Write({.symbol = "MSFT", .kind = OutcomeKind::Updated, .records = 2, .source = "chart"});
    EXPECT_EQ(ReportText(), "OLD,1\r\n");
    EXPECT_FALSE(std::filesystem::exists(program_ / ".report-details.tsv.tmp-abcd1234"));
    ASSERT_TRUE(report.Publish());
    EXPECT_EQ(ReportText(), "MSFT,2\r\n");
    EXPECT_EQ(DetailsText(), "MSFT\t2\tupdated\tchart\n");
}

// The report names the data folders of the run, each once, in the order named; a run of an older
// version that left no folders file names none.
TEST_F(RunReportTest, NamesTheFoldersOfTheRun) {
    const auto reportFile = program_ / "report.txt";
    program_.Write("report.txt", "OLD,1\r\n");
    EXPECT_TRUE(ReadReportFolders(reportFile).empty());
    RunReport report;
    ASSERT_TRUE(report.Create(program_.Path()));
    for (const char* folder : {"/l/Stocks", "/l/Tab\tbed", "/l/Stocks", "/l"})
        report.NameFolder(folder);
    ASSERT_TRUE(report.Publish());
    EXPECT_EQ(ReadReportFolders(reportFile),
              (std::vector<std::filesystem::path>{"/l/Stocks", "/l/Tab\tbed", "/l"}));

    engine_->RunDownload({"MSFT"}, Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    EXPECT_EQ(ReadReportFolders(reportFile), std::vector<std::filesystem::path>{data_.Path()});
}

// Two runs on two folders share the report files: the one that ends last owns both, whole, however
// their symbols interleave.
TEST_F(RunReportTest, TwoRunsAtOnceNeverMixTheirReports) {
    for (const char* symbol : {"A1", "A2", "B1", "B2"})
        source_.SetHistory(symbol, {FlatBar(2007, 1, 5, 5)});
    TempFolder otherData;
    FixedFolders otherFolders(otherData.Path(), program_.Path());
    Downloader other(source_, otherFolders);
    other.SetRetryPause([](std::chrono::milliseconds) {});
    bool otherRan = false;
    // The other run starts and ends while this one is between its two symbols.
    dialog_.onPause = [&](FakeDialog&) {
        if (std::exchange(otherRan, true))
            return;
        const RunResult run =
            other.RunDownload({"B1", "B2"}, Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
        EXPECT_EQ(run.end, RunEnd::Finished);
        EXPECT_EQ(ReportText(), "B1,1\r\nB2,1\r\n");
    };
    engine_->RunDownload({"A1", "A2"}, Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    ASSERT_TRUE(otherRan);
    EXPECT_EQ(ReportText(), "A1,1\r\nA2,1\r\n");
    EXPECT_EQ(DetailsText(), "A1\t1\tupdated\tchart\nA2\t1\tupdated\tchart\n");
}

struct RefusedCase {
    const char* name;
    std::string symbol;
    std::string reportLine; // as report.txt holds it
    std::string status;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedSymbolTest : public EngineTest, public ::testing::WithParamInterface<RefusedCase> {};

// A symbol is one value: one with a blank or a control character is refused by name before any
// source is asked, writes no file, and stays one line of each report file.
TEST_P(RefusedSymbolTest, IsRefusedByNameAndAsksNoSource) {
    const RefusedCase& c = GetParam();
    source_.SetHistory("AB", {FlatBar(2007, 1, 5, 5)});
    source_.SetHistory("CD", {FlatBar(2007, 1, 5, 5)});
    source_.SetHistory("MSFT", {FlatBar(2007, 1, 5, 5)});
    const RunResult run =
        engine_->RunDownload({c.symbol, "MSFT"}, Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    ASSERT_EQ(run.symbols.size(), 2u);
    EXPECT_EQ(run.symbols[0].kind, OutcomeKind::InvalidSymbol);
    EXPECT_EQ(StatusText(run.symbols[0]), c.status);
    ASSERT_EQ(source_.calls.size(), 1u);
    EXPECT_EQ(source_.calls[0].symbol, "MSFT");
    EXPECT_EQ(dialog_.failures, std::vector<std::string>{c.symbol + ": " + c.status});
    EXPECT_EQ(ReportText(), c.reportLine + "MSFT,1\r\n");
    EXPECT_EQ(DetailsText(),
              EscapeTsvField(c.symbol) + "\t-1\t" + c.status + "\t\nMSFT\t1\tupdated\tchart\n");
    for (const auto& entry : std::filesystem::directory_iterator(data_.Path()))
        EXPECT_EQ(entry.path().filename(), "MSFT.csv");
}

INSTANTIATE_TEST_SUITE_P(Symbols, RefusedSymbolTest,
                         ::testing::Values(RefusedCase{"blank", "AB CD", "AB CD,-1\r\n",
                                                       "not a valid symbol: it holds a blank"},
                                           RefusedCase{"line feed", "AB\nCD", "AB\\nCD,-1\r\n",
                                                       "not a valid symbol: it holds a line break"},
                                           RefusedCase{"carriage return", "AB\r", "AB\\r,-1\r\n",
                                                       "not a valid symbol: it holds a line break"},
                                           RefusedCase{"control character", "AB\x1b", "AB\\x1b,-1\r\n",
                                                       "not a valid symbol: it holds a control character"}),
                         NameFrom<&RefusedCase::name>());

// A FIFO (or a device) named like a data file is never opened, which would wait for a writer, nor
// replaced: its symbol fails with the file named, and the run goes on.
TEST_F(RunReportTest, DataFileThatIsNoRegularFileIsSkippedAndNamed) {
    const std::filesystem::path fifo = data_ / "Z.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open here, so that a reader that waits for a writer would find one and not hang the test.
    const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    source_.SetHistory("Z", {FlatBar(2007, 1, 5, 5)});
    source_.SetHistory("MSFT", {FlatBar(2007, 1, 5, 5)});
    const RunResult run =
        engine_->RunDownload({"Z", "MSFT"}, Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    ::close(held);
    EXPECT_EQ(dialog_.failures, std::vector<std::string>{"Z: Z.csv: not a regular file"});
    EXPECT_EQ(DetailsText(), "Z\t0\tZ.csv: not a regular file\t\nMSFT\t1\tupdated\tchart\n");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    ASSERT_EQ(source_.calls.size(), 1u);
    EXPECT_EQ(source_.calls[0].symbol, "MSFT");
    EXPECT_EQ(run.end, RunEnd::Finished);
}

} // namespace
} // namespace tessaly::test
