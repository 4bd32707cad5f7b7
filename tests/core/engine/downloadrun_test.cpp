// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/symbollist.h"
#include "support/enginefakes.h"

#include "core/datafile/folderlock.h"
#include "core/datafile/healthjournal.h"
#include "core/engine/downloadreport.h"
#include "support/casename.h"

#include <atomic>
#include <chrono>

namespace tessaly::test {
namespace {

// The first and last days of the history requests the source received, "M/D-M/D".
std::vector<std::string> HistoryRanges(const FakeQuoteSource& source) {
    // Only history requests are read, in the order the fake recorded them, so runs made without
    // clearing the calls add to the list.
    std::vector<std::string> found;
    for (const auto& call : source.CallsOf(FakeQuoteSource::Request::History)) {
        // There is no year and no leading zero: a request from 4 to 8 January reads "1/4-1/8".
        found.push_back(std::to_string(unsigned(call.first.month())) + "/" +
                        std::to_string(unsigned(call.first.day())) + "-" +
                        std::to_string(unsigned(call.last.month())) + "/" +
                        std::to_string(unsigned(call.last.day())));
    }
    return found;
}

// Uses the EngineTest fixture unchanged; these tests go through RunDownload, which also writes the
// report and its details file, read back by ReportText and DetailsText.
class DownloadRunTest : public EngineTest {};

// B has no history on the fake, so it is reported as -1 and not found, while A and C are stored.
TEST_F(DownloadRunTest, ReportHasOneLinePerSecurityAndProgressCountsCharacters) {
    source_.SetHistory("A", {FlatBar(2007, 1, 5, 5, 5)});
    source_.SetHistory("C", {FlatBar(2007, 1, 4, 4, 4), FlatBar(2007, 1, 5, 5, 5)}, Periodicity::Weekly);
    // Each symbol moves the fake clock on by 3723 seconds, which is 01:02:03.
    dialog_.onSymbol = [this](FakeDialog&) { clock_->Advance(3723); };
    const RunResult result = engine_->RunDownload(SplitSymbolList("A B C"), Query(2007, 1, 4),
                                                  Query(2007, 1, 5), Periodicity::Weekly);
    EXPECT_EQ(result.end, RunEnd::Finished);
    ASSERT_EQ(result.symbols.size(), 3u);
    EXPECT_EQ(ReportText(), "A,1\r\nB,-1\r\nC,2\r\n");
    EXPECT_EQ(DetailsText(), "A\t1\tupdated\tchart\nB\t-1\tnot found\tchart\nC\t2\tupdated\tchart\n");
    EXPECT_EQ(dialog_.lower, 0);
    // Progress counts the characters of "A B C": upper is its length, 5, and each symbol moves the
    // position past itself and the blank after it, to 2, 4 and 5.
    EXPECT_EQ(dialog_.upper, 5);
    EXPECT_EQ(dialog_.positions, (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(dialog_.counts, (std::vector<std::string>{"1/3 A", "2/3 B", "3/3 C"}));
    EXPECT_EQ(dialog_.failures, (std::vector<std::string>{"B: not found"}));
    // The last symbol keeps the text of the one before.
    EXPECT_EQ(dialog_.symbols, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(dialog_.elapsed, (std::vector<std::string>{"01:02:03", "02:04:06"}));
    // Time left is the elapsed time times the characters left, divided by the characters done, cut
    // to whole seconds. 3723 × 3 / 2 is 5584.5, shown as 01:33:04, and 7446 × 1 / 4 is 1861.5,
    // shown as 00:31:01. No times are shown after the last symbol.
    EXPECT_EQ(dialog_.remaining, (std::vector<std::string>{"01:33:04", "00:31:01"}));
    EXPECT_EQ(dialog_.pauses, 2);
    EXPECT_EQ(dialog_.restores, 1);
    // Read back as rows, the report comes last symbol first, with B's -1 shown as Invalid symbol.
    EXPECT_EQ(ReadReportRows(program_ / "report.txt"),
              (std::vector<ReportRow>{
                  {"2", "C", "Success", 1}, {"0", "B", "Invalid symbol", 0}, {"1", "A", "Success", 1}}));
}

TEST_F(DownloadRunTest, BlanksSeparateEveryEmptySymbol) {
    // The leading blank and tab and the trailing line break are trimmed. The two blanks between
    // MSFT and IBM enclose one empty symbol, which is still requested and reported.
    engine_->RunDownload(SplitSymbolList(" \tMSFT  IBM\r\n"), Query(2007, 1, 4), Query(2007, 1, 5),
                         Periodicity::Weekly);
    EXPECT_EQ(ReportText(), "MSFT,-1\r\n,-1\r\nIBM,-1\r\n");
    // Upper is 9, the length of the trimmed "MSFT  IBM", not of the whole input.
    EXPECT_EQ(dialog_.upper, 9);
    ASSERT_EQ(source_.calls.size(), 3u);
    EXPECT_EQ(source_.calls[1].symbol, "");

    // A list of blanks alone still yields one empty symbol.
    engine_->RunDownload(SplitSymbolList("   "), Query(2007, 1, 4), Query(2007, 1, 5), Periodicity::Weekly);
    EXPECT_EQ(ReportText(), ",-1\r\n");
}

// Each case sets up the stored file, the range and the overwrite choice, then checks the history
// range asked for and the count. All cases share one history and one recent quote for 5 Jan.
TEST_F(DownloadRunTest, DecisionsFollowTheFileAndTheRequest) {
    const std::vector<Bar> history = {FlatBar(2007, 1, 2, 2, 2), FlatBar(2007, 1, 3, 3, 3),
                                      FlatBar(2007, 1, 4, 4, 4), FlatBar(2007, 1, 5, 5, 5),
                                      FlatBar(2007, 1, 8, 8, 8)};
    struct Case {
        const char* name;
        const char* records;
        std::chrono::year_month_day start;
        std::chrono::year_month_day end;
        Periodicity periodicity;
        bool overwrite;
        const char* requested; // the history request's range, "" for none
        const char* report;
    };
    // An update asks from the file's last date, and a start before the file's first date asks from
    // the start. A weekly file met by a daily run is asked again from its first date, and a file
    // reaching the end asks no history. Counts cover only records gained or changed: "earlier
    // start" gains 2, 5 and 8 Jan, while 3 and 4 Jan match. In "up to date, daily" the recent
    // quote replaces the 5 Jan record, which counts 1.
    const Case cases[] = {
        {"update from the last date", "\r\n3-Jan-07,3,3,3,3,3,3\r\n4-Jan-07,1,1,1,1,1,1", Query(2007, 1, 3),
         Query(2007, 1, 8), Periodicity::Daily, false, "1/4-1/8", "X,3\r\n"},
        {"overwrite", "\r\n2-Jan-07,2,2,2,2,2,2\r\n4-Jan-07,1,1,1,1,1,1", Query(2007, 1, 4),
         Query(2007, 1, 8), Periodicity::Daily, true, "1/4-1/8", "X,3\r\n"},
        {"earlier start", "\r\n3-Jan-07,3,3,3,3,3,3\r\n4-Jan-07,4,4,4,4,4,4", Query(2007, 1, 2),
         Query(2007, 1, 8), Periodicity::Daily, false, "1/2-1/8", "X,3\r\n"},
        {"weekly file, daily run, from the file's first date",
         "\r\n3-Jan-07,3,3,3,3,3,3\r\n10-Jan-07,1,1,1,1,1,1\r\n17-Jan-07,1,1,1,1,1,1", Query(2007, 1, 5),
         Query(2007, 1, 8), Periodicity::Daily, false, "1/3-1/8", "X,3\r\n"},
        {"single record", "\r\n4-Jan-07,4,4,4,4,4,4", Query(2007, 1, 5), Query(2007, 1, 8),
         Periodicity::Daily, false, "1/4-1/8", "X,2\r\n"},
        {"new file", "", Query(2007, 1, 5), Query(2007, 1, 8), Periodicity::Daily, false, "1/5-1/8",
         "X,2\r\n"},
        {"beyond the end", "\r\n4-Jan-07,4,4,4,4,4,4\r\n5-Jan-07,5,5,5,5,5,5\r\n8-Jan-07,8,8,8,8,8,8",
         Query(2007, 1, 4), Query(2007, 1, 5), Periodicity::Daily, false, "", "X,0\r\n"},
        {"up to date, daily", "\r\n4-Jan-07,4,4,4,4,4,4\r\n5-Jan-07,8,8,8,8,8,8", Query(2007, 1, 4),
         Query(2007, 1, 5), Periodicity::Daily, false, "", "X,1\r\n"},
    };
    for (const Case& c : cases) {
        source_.calls.clear();
        source_.SetHistory("X", history);
        source_.SetRecentQuote("X", DayBar(2007, 1, 5, 5, 6, 4, 5.5, 10, 5.5));
        // An empty records text means the case starts with no file.
        if (*c.records == '\0')
            std::filesystem::remove(data_ / "X.csv");
        else
            WriteData("X.csv", c.records);
        dialog_.overwrite = c.overwrite;
        engine_->RunDownload(SplitSymbolList("X"), c.start, c.end, c.periodicity);
        const auto requested = HistoryRanges(source_);
        if (*c.requested == '\0')
            EXPECT_TRUE(requested.empty()) << c.name;
        else
            EXPECT_EQ(requested, (std::vector<std::string>{c.requested})) << c.name;
        EXPECT_EQ(ReportText(), c.report) << c.name;
    }
    // The last case leaves 5 Jan as the recent quote gave it, not as the history's flat bar.
    EXPECT_EQ(ReadData("X.csv"), File("\r\n4-Jan-07,4,4,4,4,4,4\r\n5-Jan-07,5,6,4,5.5,10,5.5"));
}

// The count of a security is what its file gained or changed: a run that brings nothing new says
// so with 0, whatever it asked for, and a recent quote is never counted on top of its day's bar.
TEST_F(DownloadRunTest, CountIsTheRecordsTheFileGainedOrChanged) {
    // One run's answer and recent quote, with the count and status it must report.
    struct Run {
        std::vector<Bar> history;
        Bar quote;
        int records;
        const char* status;
    };
    const std::vector<Bar> week = {FlatBar(2007, 1, 2, 2), FlatBar(2007, 1, 3, 3), FlatBar(2007, 1, 4, 4),
                                   FlatBar(2007, 1, 5, 5)};
    std::vector<Bar> weekAndMonday = week;
    weekAndMonday.push_back(FlatBar(2007, 1, 8, 8));
    // A Friday quote whose prices differ from the history's flat Friday bar.
    const Bar openFriday = DayBar(2007, 1, 5, 5, 6, 4, 5.5, 10, 5.5);
    const struct {
        const char* name;
        std::vector<Run> runs;
    } cases[] = {
        {"quote as the history",
         {{week, week.back(), 4, "updated"},
          {week, week.back(), 0, "no new data"},
          {weekAndMonday, weekAndMonday.back(), 1, "updated"}}},
        {"quote other than the history",
         {{week, openFriday, 4, "updated"}, {week, openFriday, 0, "no new data"}}},
    };
    // Each case starts with no file, and each of its runs works on the file the runs before it
    // left. In the first case the second run counts 0 and the third adds only Monday. In the
    // second, the quote takes Friday's place on both runs, so the second still finds nothing
    // changed.
    for (const auto& c : cases) {
        std::filesystem::remove(data_ / "X.csv");
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const Run& run = c.runs[i];
            source_.SetHistory("X", run.history);
            source_.SetRecentQuote("X", run.quote);
            const RunResult result = engine_->RunDownload(SplitSymbolList("X"), Query(2007, 1, 2),
                                                          Query(2007, 1, 8), Periodicity::Daily);
            const std::string where = std::string(c.name) + ", run " + std::to_string(i + 1);
            ASSERT_EQ(result.symbols.size(), 1u) << where;
            EXPECT_EQ(result.symbols[0].records, run.records) << where;
            EXPECT_EQ(StatusText(result.symbols[0]), run.status) << where;
            EXPECT_EQ(ReportText(), "X," + std::to_string(run.records) + "\r\n") << where;
        }
        const std::string file = ReadData("X.csv");
        // The file holds one line per bar of the last history, so no quote added a line of its
        // own.
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(c.runs.back().history.size()))
            << c.name;
    }
}

// The weekly file already ends on the run's last day, so neither a history nor the recent quote
// set on the fake is asked for.
TEST_F(DownloadRunTest, WeeklyAndMonthlyFilesNeverGetADailyBar) {
    WriteData("W.csv", "\r\n1-Jan-07,1,1,1,1,1,1\r\n8-Jan-07,8,8,8,8,8,8\r\n15-Jan-07,5,5,5,5,5,5");
    source_.SetRecentQuote("W", DayBar(2007, 1, 15, 5, 6, 4, 5.5, 10, 5.5));
    engine_->RunDownload(SplitSymbolList("W"), Query(2007, 1, 1), Query(2007, 1, 15), Periodicity::Weekly);
    EXPECT_EQ(ReportText(), "W,0\r\n");
    EXPECT_EQ(DetailsText(), "W\t0\tno new data\t\n");
    EXPECT_TRUE(source_.calls.empty());
}

TEST_F(DownloadRunTest, SplitInAnUpdateRewritesTheFileFromItsFirstDate) {
    // The stored closes are 20 and 22, while the source's adjusted closes for those days are 10
    // and 11.
    WriteData("S.csv", "\r\n3-Jan-07,20,20,20,20,1,20\r\n4-Jan-07,22,22,22,22,1,22");
    source_.SetHistory("S",
                       {DayBar(2007, 1, 3, 20, 20, 20, 20, 1, 10), DayBar(2007, 1, 4, 22, 22, 22, 22, 1, 11),
                        DayBar(2007, 1, 5, 12, 12, 12, 12, 1, 12)});
    engine_->RunDownload(SplitSymbolList("S"), Query(2007, 1, 3), Query(2007, 1, 5), Periodicity::Daily);
    // The update asks from the last date first. The changed adjusted close of 4 Jan then sends a
    // second request from the file's first date.
    EXPECT_EQ(HistoryRanges(source_), (std::vector<std::string>{"1/4-1/5", "1/3-1/5"}));
    // Rescaled by adjusted close over close, 20 becomes 10.00 and 22 becomes 11.00, while 5 Jan,
    // whose adjusted close equals its close, keeps 12.
    EXPECT_EQ(ReadData("S.csv"),
              File("\r\n3-Jan-07,10.00,10.00,10.00,10.00,1,10\r\n4-Jan-07,11.00,11.00,11.00,11.00,1,11"
                   "\r\n5-Jan-07,12,12,12,12,1,12"));
    // All three records count, the two rewritten ones included.
    EXPECT_EQ(ReportText(), "S,3\r\n");
    EXPECT_FALSE(engine_->Adjustment());
}

TEST_F(DownloadRunTest, CancelStopsAtTheNextCheck) {
    for (const char* symbol : {"A", "B", "C"})
        source_.SetHistory(symbol, {FlatBar(2007, 1, 5, 5, 5)});
    // The dialog's pause after the first stored symbol sets the abort flag.
    dialog_.onPause = [this](FakeDialog&) { engine_->SetAbort(); };
    const RunResult result = engine_->RunDownload(SplitSymbolList("A B C"), Query(2007, 1, 5),
                                                  Query(2007, 1, 5), Periodicity::Weekly);
    EXPECT_EQ(result.end, RunEnd::Stopped);
    // B ends cancelled with 0 and no file, and C is never started, so only the details file lists
    // C.
    EXPECT_EQ(ReportText(), "A,1\r\nB,0\r\n");
    EXPECT_EQ(DetailsText(), "A\t1\tupdated\tchart\nB\t0\tcancelled\t\nC\t0\tnot reached\t\n");
    EXPECT_FALSE(std::filesystem::exists(data_ / "B.csv"));
    // The progress bar still reaches the end of the list.
    EXPECT_EQ(dialog_.positions.back(), 5);
    EXPECT_TRUE(engine_->FatalError().empty());

    // An engine whose abort flag is set downloads nothing at all.
    engine_->RunDownload(SplitSymbolList("C"), Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    // The abort flag stays set between runs, so C is reported as 0 with no file.
    EXPECT_EQ(ReportText(), "C,0\r\n");
    EXPECT_FALSE(std::filesystem::exists(data_ / "C.csv"));
}

TEST_F(DownloadRunTest, StopDuringARequestLeavesThatFileUntouched) {
    std::atomic<bool> stop{false};
    engine_->SetStopFlag(&stop);
    for (const char* symbol : {"A", "B", "C"})
        source_.SetHistory(symbol, {FlatBar(2007, 1, 5, 5, 5)});
    WriteData("B.csv", "\r\n4-Jan-07,4,4,4,4,4,4");
    // The stop flag is raised inside the fake's request for B, so B's answer arrives with the stop
    // already set.
    source_.onCall = [&stop](const FakeQuoteSource::Call& call) { stop = stop || call.symbol == "B"; };
    const RunResult result = engine_->RunDownload(SplitSymbolList("A B C"), Query(2007, 1, 4),
                                                  Query(2007, 1, 5), Periodicity::Weekly);
    EXPECT_EQ(result.end, RunEnd::Stopped);
    // B's stored record is as it was.
    EXPECT_EQ(ReadData("B.csv"), File("\r\n4-Jan-07,4,4,4,4,4,4"));
    EXPECT_EQ(ReportText(), "A,1\r\nB,0\r\n");
    EXPECT_EQ(DetailsText(), "A\t1\tupdated\tchart\nB\t0\tcancelled\t\nC\t0\tnot reached\t\n");
    // No temporary is left beside the data files.
    for (const auto& entry : std::filesystem::directory_iterator(data_.Path()))
        EXPECT_EQ(entry.path().extension(), ".csv") << entry.path();
}

TEST_F(DownloadRunTest, OneFailingSymbolNeverEndsTheRun) {
    // Three symbols fail in three different ways between two that succeed.
    source_.SetHistory("A", {FlatBar(2007, 1, 5, 5)});
    source_.SetError(Request::History, "B",
                     Error(SourceErrorKind::Network, "could not resolve host q.example"));
    source_.SetError(Request::History, "C", Error(SourceErrorKind::Transient, {}, 502));
    source_.SetError(Request::History, "D", Error(SourceErrorKind::BadAnswer, "an HTML page\tnot prices"));
    source_.SetHistory("E", {FlatBar(2007, 1, 5, 5)});
    const RunResult result = engine_->RunDownload(SplitSymbolList("A B C D E"), Query(2007, 1, 5),
                                                  Query(2007, 1, 5), Periodicity::Weekly);
    EXPECT_EQ(result.end, RunEnd::Finished);
    // A failed symbol counts 0 in the report, not the -1 given to symbols the source does not
    // know.
    EXPECT_EQ(ReportText(), "A,1\r\nB,0\r\nC,0\r\nD,0\r\nE,1\r\n");
    // The details file escapes the tab in D's message as \t so the line keeps four fields; the
    // dialog's failure list keeps the tab itself.
    EXPECT_EQ(DetailsText(), "A\t1\tupdated\tchart\n"
                             "B\t0\tnetwork: could not resolve host q.example\t\n"
                             "C\t0\tserver error 502\t\n"
                             "D\t0\tbad answer: an HTML page\\tnot prices\t\n"
                             "E\t1\tupdated\tchart\n");
    EXPECT_EQ(dialog_.failures,
              (std::vector<std::string>{"B: network: could not resolve host q.example", "C: server error 502",
                                        "D: bad answer: an HTML page\tnot prices"}));
    EXPECT_TRUE(engine_->FatalError().empty());
    EXPECT_TRUE(engine_->FatalError().empty());
}

TEST_F(DownloadRunTest, RateLimitedSymbolWaitsWhatTheServerAsksAndTheOthersAreStored) {
    std::string symbols;
    for (int i = 0; i < 10; ++i) {
        const std::string symbol = "S" + std::to_string(i);
        source_.SetHistory(symbol, {FlatBar(2007, 1, 5, 5)});
        symbols += (i == 0 ? "" : " ") + symbol;
    }
    // S4 is rate limited once, with a Retry-After of 2 seconds.
    source_.SetError(Request::History, "S4", Error(SourceErrorKind::RateLimited, {}, 429, 2), 1);
    engine_->RunDownload(SplitSymbolList(symbols), Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    // The only pause is S4's, 2000 ms, taken from the server's value.
    EXPECT_EQ(pauses_, (std::vector<long long>{2000}));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ReadData("S" + std::to_string(i) + ".csv"), File("\r\n5-Jan-07,5,5,5,5,1,5")) << i;
    // Ten symbols and one retry make 11 history requests.
    EXPECT_EQ(source_.CallsOf(Request::History).size(), 11u);
}

// The engine's own wait for a Retry-After of two minutes looks at the stop flag in small steps, so a
// Cancel during it ends the run at once, reported as cancelled rather than as the server's limit.
TEST_F(DownloadRunTest, StopEndsTheWaitForTheServersRetryAfterAtOnce) {
    // With the retry pause set to an empty function, the wait is the engine's own.
    engine_->SetRetryPause({});
    std::atomic<bool> stop{false};
    engine_->SetStopFlag(&stop);
    source_.SetError(Request::History, "A", Error(SourceErrorKind::RateLimited, {}, 429, 120));
    // Every request raises the stop flag, so it is set before the 120-second wait begins.
    source_.onCall = [&stop](const FakeQuoteSource::Call&) { stop = true; };
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = engine_->RunDownload(SplitSymbolList("A B"), Query(2007, 1, 5),
                                                  Query(2007, 1, 5), Periodicity::Weekly);
    // Ending in under a second shows the wait did not run its course.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(result.end, RunEnd::Stopped);
    // A is asked only once: no retry follows the stop.
    EXPECT_EQ(source_.CallsOf(Request::History).size(), 1u);
    EXPECT_EQ(DetailsText(), "A\t0\tcancelled\t\nB\t0\tnot reached\t\n");
    EXPECT_TRUE(engine_->FatalError().empty());
}

TEST_F(DownloadRunTest, ReportNamesTheFallbackThatAnswered) {
    engine_->SetFallback(&fallback_);
    source_.SetHistory("A", {FlatBar(2007, 1, 5, 5)});
    // B and C stay rate limited on the first source until its attempts run out. The fallback then
    // answers B and fails C with a 503.
    source_.SetError(Request::History, "B", Error(SourceErrorKind::RateLimited, {}, 429, 1));
    fallback_.SetHistory("B", {FlatBar(2007, 1, 5, 6)});
    source_.SetError(Request::History, "C", Error(SourceErrorKind::RateLimited, {}, 429, 1));
    fallback_.SetError(Request::History, "C", Error(SourceErrorKind::Transient, {}, 503));
    engine_->RunDownload(SplitSymbolList("A B C"), Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    // C's details carry the fallback's error and name no source.
    EXPECT_EQ(DetailsText(), "A\t1\tupdated\tchart\nB\t1\tupdated\ttiingo\nC\t0\tserver error 503\t\n");
    EXPECT_EQ(ReadData("B.csv"), File("\r\n5-Jan-07,6,6,6,6,1,6"));
}

TEST_F(DownloadRunTest, ARunIsNeverReentered) {
    source_.SetHistory("A", {FlatBar(2007, 1, 5, 5)});
    source_.SetHistory("B", {FlatBar(2007, 1, 5, 5)});
    RunEnd inner = RunEnd::Finished;
    // The pause callback tries to start a second run while the first is still going.
    dialog_.onPause = [&](FakeDialog&) {
        inner =
            engine_
                ->RunDownload(SplitSymbolList("Z"), Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly)
                .end;
        EXPECT_TRUE(engine_->Running());
    };
    engine_->RunDownload(SplitSymbolList("A B"), Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    // The inner run does not start, and the report covers only the outer run's A and B.
    EXPECT_EQ(inner, RunEnd::NotStarted);
    EXPECT_EQ(ReportText(), "A,1\r\nB,1\r\n");
    EXPECT_FALSE(engine_->Running());
}

TEST_F(DownloadRunTest, ReportThatCannotBeCreatedStopsTheRunBeforeAnyDownload) {
    program_.Write("report.txt", "MSFT,250\r\n");
    // The program folder is given as a path below report.txt, which is a file, so no report can be
    // created there.
    FixedFolders folders(data_.Path(), program_.Path() / "report.txt" / "below");
    Downloader engine(source_, folders);
    engine.SetDialog(&dialog_);
    source_.SetHistory("A", {FlatBar(2007, 1, 5, 5)});
    const RunResult run =
        engine.RunDownload(SplitSymbolList("A"), Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    // The run ends before any request, with the error shown once in the dialog and no data file
    // written.
    EXPECT_EQ(run.end, RunEnd::NotStarted);
    EXPECT_TRUE(engine.ReportFailed());
    EXPECT_TRUE(run.error.starts_with("The download report could not be created")) << run.error;
    EXPECT_EQ(dialog_.runErrors, std::vector<std::string>{run.error});
    EXPECT_TRUE(source_.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(data_ / "A.csv"));
}

TEST_F(DownloadRunTest, FolderHeldByAnotherRunStopsAtOnceOrIsWaitedFor) {
    program_.Write("report.txt", "OLD,1\r\n");
    data_.Write(".A.csv.tmp-abcd1234", "left by another run");
    source_.SetHistory("A", {FlatBar(2007, 1, 5, 5)});
    FolderLock other;
    // A lock held by another FolderLock on the data folder refuses the run at once.
    ASSERT_EQ(other.TryLock(data_.Path()), FolderLock::Result::Locked);
    const RunResult refused =
        engine_->RunDownload(SplitSymbolList("A"), Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    EXPECT_EQ(refused.end, RunEnd::NotStarted);
    EXPECT_EQ(refused.error, "another run is updating " + data_.Path().string());
    EXPECT_EQ(dialog_.runErrors, std::vector<std::string>{refused.error});
    EXPECT_TRUE(source_.calls.empty());
    // The refused run leaves the old report and the other run's temporary as they were.
    EXPECT_EQ(ReportText(), "OLD,1\r\n");
    EXPECT_TRUE(std::filesystem::exists(data_ / ".A.csv.tmp-abcd1234"));

    // Waiting, the run starts once the other one lets go.
    engine_->SetWaitForLock(true);
    // The pause between tries releases the other lock, so the waiting run gets in on its next try.
    engine_->SetRetryPause([&](std::chrono::milliseconds) { other.Unlock(); });
    const RunResult waited =
        engine_->RunDownload(SplitSymbolList("A"), Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    EXPECT_EQ(waited.end, RunEnd::Finished);
    EXPECT_EQ(ReportText(), "A,1\r\n");
}

TEST_F(DownloadRunTest, TemporariesOfAKilledRunAreRemovedAtStart) {
    WriteData("A.csv", "\r\n4-Jan-07,4,4,4,4,4,4");
    // These are two temporaries named after data files, each with a .tmp- suffix, and a user's own
    // file that also ends in .tmp.
    data_.Write(".A.csv.tmp-abcd1234", "half a file");
    data_.Write(".B.csv.tmp-0000zzzz", "");
    data_.Write("notes.tmp", "the user's own");
    engine_->RunDownload(SplitSymbolList("A"), Query(2007, 1, 4), Query(2007, 1, 4), Periodicity::Weekly);
    // Only the dot-prefixed temporaries named after a data file are removed; notes.tmp stays.
    EXPECT_FALSE(std::filesystem::exists(data_ / ".A.csv.tmp-abcd1234"));
    EXPECT_FALSE(std::filesystem::exists(data_ / ".B.csv.tmp-0000zzzz"));
    EXPECT_TRUE(std::filesystem::exists(data_ / "notes.tmp"));
}

// A file ending yesterday brought up to today: the service lags a day, the recent quote has today.
class CurrentDatesTest : public EngineTest {
protected:
    // The fixture runs with the given day as today; the tests below depend on its weekday and the
    // market holidays around it.
    CurrentDatesTest()
        : EngineTest(std::chrono::year{2026} / 12 / 11) {}
};

// The sessions before 9 December 2026 back to the tenth before it (Thanksgiving, 26 November, is none).
const std::string kSessionsBefore9Dec26 =
    "\r\n27-Nov-26,400,401,399,400,1,400\r\n30-Nov-26,400,401,399,400,1,400"
    "\r\n1-Dec-26,400,401,399,400,1,400\r\n2-Dec-26,400,401,399,400,1,400"
    "\r\n3-Dec-26,400,401,399,400,1,400\r\n4-Dec-26,400,401,399,400,1,400"
    "\r\n7-Dec-26,400,401,399,400,1,400\r\n8-Dec-26,400,401,399,400,1,400";

TEST_F(CurrentDatesTest, FileEndingYesterdayIsUpdatedToToday) {
    const std::string earlier = "\r\n11-Dec-24,400,401,399,400,1,400" + kSessionsBefore9Dec26;
    // The stored 10 Dec record holds 1s, for a day the source now has in full.
    WriteData("MSFT.csv", earlier + "\r\n9-Dec-26,401,402,400,401,1,401\r\n10-Dec-26,1,1,1,1,1,1");
    source_.SetHistory(
        "MSFT", {FlatBar(2026, 12, 9, 401), DayBar(2026, 12, 10, 402, 403, 401, 402.5, 21000000, 402.5)});
    source_.SetRecentQuote("MSFT", DayBar(2026, 12, 11, 403, 406, 402, 405.25, 18000000, 405.25));
    engine_->RunDownload(SplitSymbolList("MSFT"), Query(2024, 12, 11), Query(2026, 12, 11),
                         Periodicity::Daily);
    // 10 Dec changed and 11 Dec added count 2; 9 Dec matches the history and is unchanged.
    EXPECT_EQ(ReportText(), "MSFT,2\r\n");
    // The request starts at the file's last date and ends today; today's bar comes from the recent
    // quote.
    EXPECT_EQ(HistoryRanges(source_), (std::vector<std::string>{"12/10-12/11"}));
    EXPECT_EQ(ReadData("MSFT.csv"), File(earlier + "\r\n9-Dec-26,401,402,400,401,1,401"
                                                   "\r\n10-Dec-26,402,403,401,402.5,21000000,402.5"
                                                   "\r\n11-Dec-26,403,406,402,405.25,18000000,405.25"));

    // The next run of the same day only refreshes today's bar.
    source_.SetRecentQuote("MSFT", DayBar(2026, 12, 11, 403, 407, 402, 406.5, 19000000, 406.5));
    source_.calls.clear();
    engine_->RunDownload(SplitSymbolList("MSFT"), Query(2024, 12, 11), Query(2026, 12, 11),
                         Periodicity::Daily);
    // The second run of the day asks no history and counts only the refreshed 11 Dec bar.
    EXPECT_EQ(ReportText(), "MSFT,1\r\n");
    EXPECT_TRUE(HistoryRanges(source_).empty());
    const std::string text = ReadData("MSFT.csv");
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "11-Dec-26,403,407,402,406.5,19000000,406.5");
}

// A session the file lacks among its last ten is asked for again: an update starts from it.
TEST_F(CurrentDatesTest, AMissedRecentSessionIsAskedForAgain) {
    // Builds the stored text without the 3 Dec session.
    const std::string earlier = kSessionsBefore9Dec26.substr(0, kSessionsBefore9Dec26.find("\r\n3-Dec-26")) +
                                kSessionsBefore9Dec26.substr(kSessionsBefore9Dec26.find("\r\n4-Dec-26"));
    WriteData("MSFT.csv", earlier + "\r\n9-Dec-26,401,402,400,401,1,401\r\n10-Dec-26,1,1,1,1,1,1");
    source_.SetHistory("MSFT", {FlatBar(2026, 12, 3, 399), FlatBar(2026, 12, 10, 402)});
    engine_->RunDownload(SplitSymbolList("MSFT"), Query(2026, 11, 27), Query(2026, 12, 11),
                         Periodicity::Daily);
    // The request begins at the missing session rather than at the file's last date.
    EXPECT_EQ(HistoryRanges(source_), (std::vector<std::string>{"12/3-12/11"}));
    EXPECT_NE(ReadData("MSFT.csv").find("\r\n3-Dec-26,399,399,399,399"), std::string::npos);
}

// Nothing is asked on a weekend day after the week's last record. A symbol whose market's calendar
// is not known still asks for the recent quote once.
TEST_F(CurrentDatesTest, RunsWithoutASessionSinceTheLastRecordAskNothing) {
    // The file ends on Friday 11 Dec.
    const std::string stored = "\r\n9-Dec-26,1,1,1,1,1,1\r\n10-Dec-26,1,1,1,1,1,1\r\n11-Dec-26,2,2,2,2,2,2";
    WriteData("MSFT.csv", stored);
    WriteData("TEVA.TA.csv", stored);
    source_.SetRecentQuote("TEVA.TA", DayBar(2026, 12, 11, 3, 3, 3, 3, 1, 3));
    // Runs ending on Saturday 12 and Sunday 13 find no session since that record, so nothing is
    // asked.
    for (const int day : {12, 13}) {
        source_.calls.clear();
        engine_->RunDownload(SplitSymbolList("MSFT"), Query(2026, 12, 9), Query(2026, 12, day),
                             Periodicity::Daily);
        EXPECT_TRUE(source_.calls.empty()) << day;
        EXPECT_EQ(ReportText(), "MSFT,0\r\n");
    }
    EXPECT_EQ(ReadData("MSFT.csv"), File(stored));
    source_.calls.clear();
    engine_->RunDownload(SplitSymbolList("TEVA.TA"), Query(2026, 12, 9), Query(2026, 12, 12),
                         Periodicity::Daily);
    // The symbol with an unknown calendar makes one recent-quote request and no history request.
    ASSERT_EQ(source_.calls.size(), 1u);
    EXPECT_EQ(source_.calls[0].request, Request::RecentQuote);
}

// Runs on Christmas Day 2026, a Friday.
class ChristmasTest : public EngineTest {
protected:
    ChristmasTest()
        : EngineTest(std::chrono::year{2026} / 12 / 25) {}
};

TEST_F(ChristmasTest, AHolidayRunAsksNothingForThatMarket) {
    // The file ends the day before the holiday, so its market has no session to ask for.
    WriteData("MSFT.csv", "\r\n23-Dec-26,1,1,1,1,1,1\r\n24-Dec-26,2,2,2,2,2,2");
    engine_->RunDownload(SplitSymbolList("MSFT"), Query(2026, 12, 23), Query(2026, 12, 25),
                         Periodicity::Daily);
    EXPECT_TRUE(source_.calls.empty());
    EXPECT_EQ(ReportText(), "MSFT,0\r\n");
}

// Runs on Monday 28 December 2026: London's Boxing Day holiday, moved from the Saturday, and a
// session in New York.
class BoxingDayTest : public EngineTest {
protected:
    BoxingDayTest()
        : EngineTest(std::chrono::year{2026} / 12 / 28) {}
};

// The symbol database's exchange, given, comes before the symbol's form: a London security without a
// suffix asks nothing on a London holiday, where its form alone, American, would ask.
TEST_F(BoxingDayTest, TheSymbolDatabasesMarketPlansTheRun) {
    const std::string stored = "\r\n23-Dec-26,1,1,1,1,1,1\r\n24-Dec-26,2,2,2,2,2,2";
    // BP has no suffix.
    WriteData("BP.csv", stored);
    const SymbolMarkets markets = SymbolMarkets::FromExchanges({{"BP", "London Stock Exchange"}});
    // With its exchange given, BP is planned on London's calendar, which is closed that day.
    engine_->SetSymbolMarkets(&markets);
    engine_->RunDownload(SplitSymbolList("BP"), Query(2026, 12, 23), Query(2026, 12, 28), Periodicity::Daily);
    EXPECT_TRUE(source_.calls.empty());
    engine_->SetSymbolMarkets(nullptr);
    // Without it the symbol's form alone decides, and an American market is open that day, so a
    // request goes out.
    engine_->RunDownload(SplitSymbolList("BP"), Query(2026, 12, 23), Query(2026, 12, 28), Periodicity::Daily);
    EXPECT_FALSE(source_.calls.empty());
}

// Runs at the close of Friday 28 June 2024.
class EndOfJuneTest : public EngineTest {
protected:
    EndOfJuneTest()
        : EngineTest(std::chrono::year{2024} / 6 / 28) {}

    // Every run ends on the fixture's day; only the symbols and the start vary.
    RunResult Run(std::string_view symbols, std::chrono::year_month_day start) {
        return engine_->RunDownload(SplitSymbolList(symbols), start, Query(2024, 6, 28), Periodicity::Daily);
    }
};

// Holds one stored file, the source's answer, the overwrite choice and start, and the file and
// details text the run must leave.
struct KeepCase {
    const char* name;
    const char* stored;
    std::vector<Bar> answer;
    bool overwrite;
    std::chrono::year_month_day start;
    const char* written;
    const char* details;
};

// Makes gtest print only the case's name.
void PrintTo(const KeepCase& c, std::ostream* out) {
    *out << c.name;
}

class NoWriteLosesAStoredDayTest : public EndOfJuneTest, public testing::WithParamInterface<KeepCase> {};

// Each case writes the stored text, lets the source answer and checks that every stored day the
// answer lacks or sends bad is still in the file.
TEST_P(NoWriteLosesAStoredDayTest, KeepsWhatTheSourceDoesNotSendOrSendsBad) {
    const KeepCase& c = GetParam();
    WriteData("X.csv", c.stored);
    source_.SetHistory("X", c.answer);
    dialog_.overwrite = c.overwrite;
    const RunResult result = Run("X", c.start);
    EXPECT_EQ(result.end, RunEnd::Finished);
    EXPECT_EQ(ReadData("X.csv"), File(c.written));
    EXPECT_EQ(DetailsText(), c.details);
}

// In the first case the 2015 bar's adjusted close is half its close, so the file is rewritten from
// its first date. That day becomes 2.00, the blank line between the first two records goes, and
// four stored days the source lacks stay. In the second, 26 Jun, with its close outside its range,
// and 27 Jun, all zeros, are dropped and their stored records stay. In the third the answer lacks
// 25 Jun, the file's last day.
INSTANTIATE_TEST_SUITE_P(
    Reproductions, NoWriteLosesAStoredDayTest,
    testing::Values(
        // The update brings an adjusted close, which rewrites the file from its first date.
        KeepCase{"a rewrite for adjusted prices",
                 "\r\n3-Jan-05,1,1,1,1,1,1\r\n\r\n4-Jan-05,1,1,1,1,1,1\r\n5-Jan-05,1,1,1,1,1,1"
                 "\r\n2-Jan-15,1,1,1,1,1,1\r\n20-Jun-24,1,1,1,1,1,1",
                 {DayBar(2015, 1, 2, 4, 4, 4, 4, 10, 2), DayBar(2024, 6, 28, 9, 9, 9, 9, 10, 4.5)},
                 false,
                 Query(2022, 6, 28),
                 "\r\n3-Jan-05,1,1,1,1,1,1\r\n4-Jan-05,1,1,1,1,1,1\r\n5-Jan-05,1,1,1,1,1,1"
                 "\r\n2-Jan-15,2.00,2.00,2.00,2.00,10,2\r\n20-Jun-24,1,1,1,1,1,1"
                 "\r\n28-Jun-24,4.50,4.50,4.50,4.50,10,4.5",
                 "X\t2\tupdated (2 records; 4 stored days the source does not have were kept)\tchart\n"},
        KeepCase{"overwrite with bad bars",
                 "\r\n24-Jun-24,4,4,4,4,1,4\r\n25-Jun-24,5,5,5,5,1,5\r\n26-Jun-24,10,11,10,10.5,1,10.5"
                 "\r\n27-Jun-24,7,7,7,7,1,7",
                 {DayBar(2024, 6, 26, 10, 11, 10, 33, 1, 33), DayBar(2024, 6, 27, 0, 0, 0, 0, 0, 0),
                  FlatBar(2024, 6, 28, 8)},
                 true,
                 Query(2024, 6, 24),
                 "\r\n24-Jun-24,4,4,4,4,1,4\r\n25-Jun-24,5,5,5,5,1,5\r\n26-Jun-24,10,11,10,10.5,1,10.5"
                 "\r\n27-Jun-24,7,7,7,7,1,7\r\n28-Jun-24,8,8,8,8,1,8",
                 "X\t1\tupdated (1 record; 4 stored days the source does not have were kept; 2 bad bars "
                 "dropped: 2024-06-26, 2024-06-27)\tchart\n"},
        KeepCase{"an update without the last stored day",
                 "\r\n24-Jun-24,4,4,4,4,1,4\r\n25-Jun-24,5,5,5,5,1,5",
                 {FlatBar(2024, 6, 26, 6), FlatBar(2024, 6, 27, 7), FlatBar(2024, 6, 28, 8)},
                 false,
                 Query(2024, 6, 24),
                 "\r\n24-Jun-24,4,4,4,4,1,4\r\n25-Jun-24,5,5,5,5,1,5\r\n26-Jun-24,6,6,6,6,1,6"
                 "\r\n27-Jun-24,7,7,7,7,1,7\r\n28-Jun-24,8,8,8,8,1,8",
                 "X\t3\tupdated (3 records; 1 stored day the source does not have was kept)\tchart\n"}),
    NameFrom<&KeepCase::name>());

// A day dropped as bad is asked for again by the next run, even one that finds the file up to date,
// and remembered in the health journal.
TEST_F(EndOfJuneTest, DroppedDayIsAskedForAgainWhileRecent) {
    // The file ends on 25 Jun, so the first run asks from there.
    WriteData("X.csv", "\r\n24-Jun-24,4,4,4,4,1,4\r\n25-Jun-24,5,5,5,5,1,5");
    // The 26 Jun bar's close, 33, lies outside its low and high of 10 and 11.
    source_.SetHistory(
        "X", {DayBar(2024, 6, 26, 10, 11, 10, 33, 1, 33), FlatBar(2024, 6, 27, 7), FlatBar(2024, 6, 28, 8)});
    source_.SetRecentQuote("X", FlatBar(2024, 6, 28, 8));
    Run("X", Query(2024, 6, 24));
    EXPECT_EQ(DetailsText(), "X\t2\tupdated (2 records; 1 stored day the source does not have was kept; "
                             "1 bad bar dropped: 2024-06-26)\tchart\n");
    // The dialog notes the dropped bar together with its reason.
    EXPECT_EQ(dialog_.noted, (std::vector<std::string>{"X: 2024-06-26: close 33 outside low..high 10..11"}));
    const auto journal = ReadJournal(program_ / "health-journal.tsv");
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].file, data_ / "X.csv");
    EXPECT_EQ(journal[0].day, Query(2024, 6, 26));
    EXPECT_EQ(journal[0].event, JournalEvent::BadBarDropped);

    // The source has the day now; the run after that finds nothing to ask again.
    source_.SetHistory("X", {FlatBar(2024, 6, 26, 6), FlatBar(2024, 6, 27, 7), FlatBar(2024, 6, 28, 8)});
    // Of these two runs, the first finds 26 Jun in the journal and asks from it, and the second
    // has nothing left to ask.
    for (int run = 0; run < 2; ++run)
        Run("X", Query(2024, 6, 24));
    // The ranges gather all three runs: the first from the file's last date, the second from the
    // dropped day, and none for the third.
    EXPECT_EQ(HistoryRanges(source_), (std::vector<std::string>{"6/25-6/28", "6/26-6/28"}));
    EXPECT_EQ(ReadData("X.csv"),
              File("\r\n24-Jun-24,4,4,4,4,1,4\r\n25-Jun-24,5,5,5,5,1,5\r\n26-Jun-24,6,6,6,6,1,6"
                   "\r\n27-Jun-24,7,7,7,7,1,7\r\n28-Jun-24,8,8,8,8,1,8"));
}

// Ten sessions back from the file's last record a dropped day is still asked for; eleven back, no more.
TEST_F(EndOfJuneTest, OnlyDaysOfTheLastTenSessionsAreAskedForAgain) {
    // Both files are up to date, so only a remembered dropped day can cause a request.
    const std::string upToDate =
        "\r\n26-Jun-24,6,6,6,6,1,6\r\n27-Jun-24,7,7,7,7,1,7\r\n28-Jun-24,8,8,8,8,1,8";
    WriteData("TEN.csv", upToDate);
    WriteData("ELEVEN.csv", upToDate);
    std::string error;
    // Seeds the journal with one dropped day per file, TEN's a session more recent than ELEVEN's;
    // on failure the error text is printed.
    ASSERT_TRUE(
        AppendToJournal(program_ / "health-journal.tsv",
                        {{{}, data_ / "TEN.csv", Query(2024, 6, 17), JournalEvent::BadBarDropped, ""},
                         {{}, data_ / "ELEVEN.csv", Query(2024, 6, 14), JournalEvent::BadBarDropped, ""}},
                        error))
        << error;
    for (const char* symbol : {"TEN", "ELEVEN"}) {
        source_.SetHistory(symbol, {FlatBar(2024, 6, 14, 4), FlatBar(2024, 6, 17, 7), FlatBar(2024, 6, 26, 6),
                                    FlatBar(2024, 6, 27, 7), FlatBar(2024, 6, 28, 8)});
        source_.SetRecentQuote(symbol, FlatBar(2024, 6, 28, 8));
    }
    Run("TEN ELEVEN", Query(2024, 6, 26));
    // Only TEN is asked, from its dropped day, and it gains that record; ELEVEN's day is too old
    // to be asked for again.
    EXPECT_EQ(HistoryRanges(source_), (std::vector<std::string>{"6/17-6/28"}));
    EXPECT_EQ(ReadData("TEN.csv"), File("\r\n17-Jun-24,7,7,7,7,1,7" + upToDate));
    EXPECT_EQ(ReadData("ELEVEN.csv"), File(upToDate));
}

} // namespace
} // namespace tessaly::test
