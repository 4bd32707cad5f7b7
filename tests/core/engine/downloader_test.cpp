// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/enginefakes.h"

#include "core/datafile/datafile.h"
#include "core/datafile/healthjournal.h"

#include <cerrno>
#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

// Uses the EngineTest fixture unchanged; each test below drives engine_ against the fake source_
// and reads the results back through ReadData, the list_ calls and the recorded pauses_.
class DownloadHistoryTest : public EngineTest {};

// The answer comes newest first and reaches one day before the query's start, so this shows both
// the reordering and the trimming to the requested range.
TEST_F(DownloadHistoryTest, FullDownloadStoresTheAnswerOldestFirstFromStartOn) {
    source_.SetHistory("MSFT", {DayBar(2007, 1, 4, 29.70, 29.97, 29.44, 29.64, 44607200, 29.64),
                                DayBar(2007, 1, 3, 29.86, 29.97, 29.44, 29.81, 45774500, 29.81),
                                DayBar(2007, 1, 2, 29.91, 30.25, 29.53, 29.86, 76935100, 29.86)});
    // With WriteMode::NewFile and no MSFT.csv in the data folder, the file is built from the
    // answer alone.
    const SymbolOutcome outcome = engine_->DownloadHistory("MSFT", Query(2007, 1, 3), Query(2007, 12, 31),
                                                           Periodicity::Daily, WriteMode::NewFile);
    EXPECT_EQ(outcome.kind, OutcomeKind::Updated);
    // Of the three bars only those of 3 and 4 Jan fall on or after the start, so the 2 Jan bar is
    // left out and the count is 2.
    EXPECT_EQ(outcome.records, 2);
    // Records go out oldest first, and prices are written in their shortest form, so the bar's
    // 29.70 comes out as 29.7.
    EXPECT_EQ(ReadData("MSFT.csv"), File("\r\n3-Jan-07,29.86,29.97,29.44,29.81,45774500,29.81"
                                         "\r\n4-Jan-07,29.7,29.97,29.44,29.64,44607200,29.64"));
    // The first history request must carry the symbol, both query days and the periodicity just as
    // they were given.
    const auto calls = source_.CallsOf(Request::History);
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0].symbol, "MSFT");
    EXPECT_EQ(calls[0].first, Query(2007, 1, 3));
    EXPECT_EQ(calls[0].last, Query(2007, 12, 31));
    EXPECT_EQ(calls[0].periodicity, Periodicity::Daily);
    // Every bar's adjusted close equals its close, so nothing is rescaled and the adjustment flag
    // stays down.
    EXPECT_FALSE(engine_->Adjustment());
    EXPECT_EQ(outcome.source, "chart");
    // The list is told to drop the symbol before the file name is added back, in that order.
    EXPECT_EQ(list_.calls, (std::vector<std::string>{"remove MSFT", "add MSFT.csv"}));
}

// The stored file ends on 5 Jan. An update over the last record does not insert the 4 Jan bar,
// which is older than that record. It replaces the 5 Jan record with the answer's bar and adds 8
// Jan, so the count is 2.
TEST_F(DownloadHistoryTest, UpdateMergesTheAnswerFromTheLastRecordOn) {
    const std::string old = "\r\n3-Jan-07,1,1,1,1,1,1\r\n5-Jan-07,9,9,9,9,9,9";
    source_.SetHistory("IBM",
                       {FlatBar(2007, 1, 4, 4, 4), FlatBar(2007, 1, 5, 5, 5), FlatBar(2007, 1, 8, 8, 8)});
    WriteData("IBM.csv", old);
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("IBM", Query(2007, 1, 5), Query(2007, 1, 8),
                                                   Periodicity::Daily, WriteMode::OverLastRecord)),
              2);
    EXPECT_EQ(ReadData("IBM.csv"),
              File("\r\n3-Jan-07,1,1,1,1,1,1\r\n5-Jan-07,5,5,5,5,5,5\r\n8-Jan-07,8,8,8,8,8,8"));
    // The request starts at the query's first day, which here is the file's last date.
    EXPECT_EQ(source_.calls[0].first, Query(2007, 1, 5));

    // Without a bar for the last date the stored record stays.
    source_.SetHistory("IBM", {FlatBar(2007, 1, 4, 4, 4), FlatBar(2007, 1, 8, 8, 8)});
    // The first download changed the file, so the old text is written again before the second
    // case.
    WriteData("IBM.csv", old);
    const SymbolOutcome outcome = engine_->DownloadHistory("IBM", Query(2007, 1, 5), Query(2007, 1, 8),
                                                           Periodicity::Daily, WriteMode::OverLastRecord);
    // Only 8 Jan is new, so the count falls to 1 and the stored 5 Jan record with its 9s survives
    // untouched.
    EXPECT_EQ(ReportCount(outcome), 1);
    EXPECT_EQ(ReadData("IBM.csv"),
              File("\r\n3-Jan-07,1,1,1,1,1,1\r\n5-Jan-07,9,9,9,9,9,9\r\n8-Jan-07,8,8,8,8,8,8"));
    // The status counts the stored days kept apart from the records counted.
    EXPECT_EQ(StatusText(outcome), "updated (1 record; 1 stored day the source does not have was kept)");
}

// A rescaled bar multiplies open, high and low by adjusted close over close. For 5 Jan that ratio
// is 50/100, so 100, 110 and 90 become 50.00, 55.00 and 45.00, while the volume 5000 stays.
TEST_F(DownloadHistoryTest, PricesAreRescaledToTheAdjustedClose) {
    source_.SetHistory("SPL",
                       {DayBar(2007, 1, 5, 100, 110, 90, 100, 5000, 50),
                        DayBar(2007, 1, 8, 712345.66, 712345.66, 712345.66, 712345.66, 7, 356172.83),
                        DayBar(2007, 1, 9, 2, 3, 1, 2, 8, 2), DayBar(2007, 1, 11, 1, 2, 0.4, 1, 10, 0.0149),
                        DayBar(2007, 1, 12, 0.00042, 0.00045, 0.0004, 0.00042, 11, 0.00042),
                        DayBar(2007, 1, 15, 1.1217, 1.12201, 1.1, 1.12, 12, 0.000112)},
                       Periodicity::Weekly);
    // No bar is dropped, so all six count, including those whose adjusted close equals the close.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("SPL", Query(2007, 1, 5), Query(2007, 1, 15),
                                                   Periodicity::Weekly, WriteMode::NewFile)),
              6);
    // At least one bar had an adjusted close other than its close, so the adjustment flag is set.
    EXPECT_TRUE(engine_->Adjustment());
    // Rescaled prices keep as many decimals as the adjusted close, and two at least. On 11 Jan the
    // ratio is 0.0149, so the low 0.4 gives 0.00596, written 0.0060. On 15 Jan the ratio is
    // 0.0001, so the low 1.1 becomes 0.000110 with six decimals. Bars whose adjusted close equals
    // their close, as on 9 and 12 Jan, keep their prices as given.
    EXPECT_EQ(ReadData("SPL.csv"), File("\r\n5-Jan-07,50.00,55.00,45.00,50.00,5000,50"
                                        "\r\n8-Jan-07,356172.83,356172.83,356172.83,356172.83,7,356172.83"
                                        "\r\n9-Jan-07,2,3,1,2,8,2"
                                        "\r\n11-Jan-07,0.0149,0.0298,0.0060,0.0149,10,0.0149"
                                        "\r\n12-Jan-07,0.00042,0.00045,0.0004,0.00042,11,0.00042"
                                        "\r\n15-Jan-07,0.000112,0.000112,0.000110,0.000112,12,0.000112"));
    // A weekly download never asks for the recent quote.
    EXPECT_TRUE(source_.CallsOf(Request::RecentQuote).empty());
}

// The $ prefix marks a currency pair. The request goes out as a pair request for the upper-case
// name without the prefix, while the file keeps the symbol as typed.
TEST_F(DownloadHistoryTest, CurrencyBarsLoseSaturdaysAndVolume) {
    source_.SetHistory("EURUSD", {DayBar(2007, 1, 3, 1.327, 1.328, 1.315, 1.318, 0, 1.318),
                                  DayBar(2007, 1, 4, 1.318, 1.32, 1.31, 1.311, 1250, 1.311),
                                  DayBar(2007, 1, 6, 1.31, 1.31, 1.31, 1.31, 0, 1.31),
                                  DayBar(2007, 1, 8, 1.30501, 1.312, 1.3, 1.307, 0, 1.307)});
    // The Saturday bar of 6 Jan is dropped, so only three of the four bars count.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("$eurusd", Query(2007, 1, 3), Query(2007, 1, 8),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              3);
    EXPECT_TRUE(engine_->Currency());
    // A pair's volume is written as 0 even where the source gave 1250, as on 4 Jan.
    EXPECT_EQ(ReadData("$eurusd.csv"), File("\r\n3-Jan-07,1.327,1.328,1.315,1.318,0,1.318"
                                            "\r\n4-Jan-07,1.318,1.32,1.31,1.311,0,1.311"
                                            "\r\n8-Jan-07,1.30501,1.312,1.3,1.307,0,1.307"));
    EXPECT_FALSE(engine_->Adjustment());
    ASSERT_EQ(source_.calls.size(), 1u); // no recent quote for a currency pair
    EXPECT_EQ(source_.calls[0].request, Request::Pair);
    EXPECT_EQ(source_.calls[0].symbol, "EURUSD");
    // A later download of a plain symbol clears the currency flag again; its count of -1 is only
    // checked in passing.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("MSFT", Query(2007, 1, 3), Query(2007, 1, 8),
                                                   Periodicity::Monthly, WriteMode::NewFile)),
              -1);
    EXPECT_FALSE(engine_->Currency());
}

// There are two bars each for 2, 3, 4 and 5 Jan and one for 8 Jan. The bad ones have a high under
// the low, a NaN price, a negative or zero price, or a NaN adjusted close.
TEST_F(DownloadHistoryTest, BadBarsAreDroppedAndNamedDuplicatesKeptOnceInDateOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    source_.SetHistory("BAD", {FlatBar(2007, 1, 8, 8), DayBar(2007, 1, 5, 5, 4, 6, 5, 1, 5), // high below low
                               FlatBar(2007, 1, 3, 3), DayBar(2007, 1, 4, nan, 4, 4, 4, 1, 4),
                               FlatBar(2007, 1, 2, -2), FlatBar(2007, 1, 3, 33), FlatBar(2007, 1, 2, 0),
                               DayBar(2007, 1, 5, 9, 9, 9, 9, 1, nan), FlatBar(2007, 1, 4, 4)});
    const SymbolOutcome outcome = engine_->DownloadHistory("BAD", Query(2007, 1, 2), Query(2007, 1, 8),
                                                           Periodicity::Weekly, WriteMode::NewFile);
    // Each day with a usable bar keeps one. For 3 Jan both bars are good and the later one, with
    // 33, wins. For 4 Jan the NaN bar goes and the flat 4 stays. 2 and 5 Jan have no good bar,
    // which leaves 3, 4 and 8 Jan.
    EXPECT_EQ(outcome.records, 3);
    EXPECT_EQ(ReadData("BAD.csv"), File("\r\n3-Jan-07,33,33,33,33,1,33\r\n4-Jan-07,4,4,4,4,1,4"
                                        "\r\n8-Jan-07,8,8,8,8,1,8"));
    // Each dropped day is named once, and only where no good bar took its place, so 4 Jan, which
    // lost a NaN bar, is not listed.
    EXPECT_EQ(StatusText(outcome), "updated (2 bad bars dropped: 2007-01-02, 2007-01-05)");
}

// A NotFound from the source gives the count -1 and creates no file.
TEST_F(DownloadHistoryTest, UnknownSymbolsAreNotFoundAndTouchNothing) {
    source_.SetError(Request::History, "XYZQ", Error(SourceErrorKind::NotFound));
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("XYZQ", Query(2007, 1, 3), Query(2007, 1, 8),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              -1);
    EXPECT_FALSE(std::filesystem::exists(data_ / "XYZQ.csv"));
    // The upper-case currency form ends as InvalidSymbol with no error recorded, reported as -1
    // and as not found.
    const SymbolOutcome outcome = engine_->DownloadHistory("$EURUSD", Query(2007, 1, 3), Query(2007, 1, 8),
                                                           Periodicity::Daily, WriteMode::NewFile);
    EXPECT_EQ(outcome.kind, OutcomeKind::InvalidSymbol);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(ReportCount(outcome), -1);
    EXPECT_EQ(StatusText(outcome), "not found");
    // Neither download touches the symbol list, waits between attempts or records a fatal error.
    EXPECT_TRUE(list_.calls.empty());
    EXPECT_TRUE(pauses_.empty());
    EXPECT_TRUE(engine_->FatalError().empty());
}

TEST_F(DownloadHistoryTest, AnswerWithoutRecordsNeverReplacesStoredRecords) {
    const std::string stored = "\r\n3-Jan-07,1,1,1,1,1,1";
    WriteData("KEEP.csv", stored);
    // A BadAnswer makes the download fail with the stored file as it was and no pause before
    // giving up, so such an answer is not retried.
    source_.SetError(Request::History, "KEEP",
                     Error(SourceErrorKind::BadAnswer, "line 1 is not a date and prices"));
    const SymbolOutcome outcome = engine_->DownloadHistory("KEEP", Query(2007, 1, 3), Query(2007, 1, 8),
                                                           Periodicity::Daily, WriteMode::NewFile);
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    EXPECT_EQ(ReadData("KEEP.csv"), File(stored));
    EXPECT_EQ(StatusText(outcome), "bad answer: line 1 is not a date and prices");
    EXPECT_TRUE(pauses_.empty());

    // Nor does an answer whose every bar is unusable.
    source_.SetHistory("KEEP", {FlatBar(2007, 1, 4, -1)});
    // ClearErrors lets the history set just above be answered. Its one bar has a negative price
    // and is dropped, which leaves nothing to write.
    source_.ClearErrors();
    // The count is 0, not -1: the symbol is known but brought nothing usable.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("KEEP", Query(2007, 1, 3), Query(2007, 1, 8),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              0);
    EXPECT_EQ(ReadData("KEEP.csv"), File(stored));

    // An empty file with an empty answer gets just the header line, which is the whole expected
    // content.
    data_.Write("EMPTY.csv", "");
    source_.SetHistory("EMPTY", {});
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("EMPTY", Query(2007, 1, 3), Query(2007, 1, 8),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              0);
    EXPECT_EQ(ReadData("EMPTY.csv"), kHeader);
}

// The answer covers only 4 and 5 Jan, while the file also holds 2 and 3 Jan.
TEST_F(DownloadHistoryTest, ShorterHistoryNeverErasesOlderRecords) {
    const std::string stored = "\r\n2-Jan-07,2,2,2,2,2,2\r\n3-Jan-07,3,3,3,3,3,3\r\n4-Jan-07,1,1,1,1,1,1";
    source_.SetHistory("OLD", {FlatBar(2007, 1, 4, 4), FlatBar(2007, 1, 5, 5)});
    WriteData("OLD.csv", stored);
    // Only 4 Jan, changed from 1s to 4s, and the new 5 Jan count, so the count is 2; the older
    // stored days are left as they are.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("OLD", Query(2007, 1, 2), Query(2007, 1, 5),
                                                   Periodicity::Weekly, WriteMode::NewFile)),
              2);
    EXPECT_EQ(ReadData("OLD.csv"), File("\r\n2-Jan-07,2,2,2,2,2,2\r\n3-Jan-07,3,3,3,3,3,3"
                                        "\r\n4-Jan-07,4,4,4,4,1,4\r\n5-Jan-07,5,5,5,5,1,5"));

    // Nor when the user asked for all records to be written anew: the source's bars take the
    // place of their days, and the days it does not have stay.
    dialog_.overwrite = true;
    // The first download rewrote the file, so the stored text is written again before the
    // overwrite case.
    WriteData("OLD.csv", stored);
    const SymbolOutcome outcome = engine_->DownloadHistory("OLD", Query(2007, 1, 2), Query(2007, 1, 5),
                                                           Periodicity::Weekly, WriteMode::NewFile);
    EXPECT_EQ(ReportCount(outcome), 2);
    // The text is the same as without overwrite: asking for a full rewrite does not erase days the
    // source left out.
    EXPECT_EQ(ReadData("OLD.csv"), File("\r\n2-Jan-07,2,2,2,2,2,2\r\n3-Jan-07,3,3,3,3,3,3"
                                        "\r\n4-Jan-07,4,4,4,4,1,4\r\n5-Jan-07,5,5,5,5,1,5"));
    EXPECT_EQ(StatusText(outcome), "updated (2 records; 2 stored days the source does not have were kept)");
}

// Each case fails the history request a set number of times and then lets it answer. The download
// still succeeds, and only the pauses between attempts differ.
TEST_F(DownloadHistoryTest, PassingTroublesAreRetriedWithTheServersWaitOrGrowingPauses) {
    struct Case {
        const char* name;
        SourceError error;
        // How many calls in a row get the error before the stored history is answered.
        int times;
        std::vector<long long> least; // each pause at least this long
        std::vector<long long> most;  // and at most this long
    };
    // The bounds show the pause starting at one second and doubling with each failed attempt, with
    // up to half as much again on top: 1000 to 1500 ms, then 2000 to 3000 ms. A Retry-After in
    // seconds is waited exactly, 2 giving 2000 ms, but never longer than 120000 ms, which 3600
    // would exceed.
    const Case cases[] = {
        {"server error", Error(SourceErrorKind::Transient, {}, 503), 2, {1000, 2000}, {1500, 3000}},
        {"time-out", Error(SourceErrorKind::Transient, "time-out"), 1, {1000}, {1500}},
        {"rate limited",
         Error(SourceErrorKind::RateLimited, {}, 429),
         3,
         {1000, 2000, 4000},
         {1500, 3000, 6000}},
        {"Retry-After 2", Error(SourceErrorKind::RateLimited, {}, 429, 2), 1, {2000}, {2000}},
        {"Retry-After capped", Error(SourceErrorKind::RateLimited, {}, 429, 3600), 1, {120000}, {120000}},
    };
    for (const Case& c : cases) {
        // Clearing the pauses and removing the file keeps each case from seeing the one before.
        pauses_.clear();
        std::filesystem::remove(data_ / "RTY.csv");
        source_.SetHistory("RTY", {FlatBar(2007, 1, 5, 5, 5)});
        source_.SetError(Request::History, "RTY", c.error, c.times);
        EXPECT_EQ(ReportCount(engine_->DownloadHistory("RTY", Query(2007, 1, 5), Query(2007, 1, 5),
                                                       Periodicity::Weekly, WriteMode::NewFile)),
                  1)
            << c.name;
        EXPECT_EQ(ReadData("RTY.csv"), File("\r\n5-Jan-07,5,5,5,5,5,5")) << c.name;
        ASSERT_EQ(pauses_.size(), c.least.size()) << c.name;
        for (std::size_t i = 0; i < pauses_.size(); ++i) {
            EXPECT_GE(pauses_[i], c.least[i]) << c.name;
            EXPECT_LE(pauses_[i], c.most[i]) << c.name;
        }
    }
    // None of these passing troubles counts as fatal.
    EXPECT_TRUE(engine_->FatalError().empty());
}

// The 503 comes on every call, so the attempts run out.
TEST_F(DownloadHistoryTest, PersistentTroubleFailsTheSymbolAfterTheLastAttempt) {
    WriteData("DEAD.csv", "\r\n3-Jan-07,1,1,1,1,1,1");
    source_.SetError(Request::History, "DEAD", Error(SourceErrorKind::Transient, {}, 503));
    const SymbolOutcome outcome = engine_->DownloadHistory("DEAD", Query(2007, 1, 3), Query(2007, 1, 8),
                                                           Periodicity::Daily, WriteMode::NewFile);
    // Every attempt but the last is followed by a pause, so there is one pause fewer than there
    // are calls.
    EXPECT_EQ(pauses_.size(), static_cast<std::size_t>(Downloader::kMaxAttempts - 1));
    EXPECT_EQ(source_.calls.size(), static_cast<std::size_t>(Downloader::kMaxAttempts));
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    EXPECT_EQ(outcome.records, 0);
    EXPECT_EQ(outcome.error, SymbolError(Error(SourceErrorKind::Transient, {}, 503)));
    EXPECT_EQ(StatusText(outcome), "server error 503");
    // No source answered, so none is named.
    EXPECT_EQ(outcome.source, "");
    // One failed symbol raises neither the abort flag nor a fatal error.
    EXPECT_FALSE(engine_->Abort());
    EXPECT_TRUE(engine_->FatalError().empty());
    // The stored record survives the failure.
    EXPECT_EQ(ReadData("DEAD.csv"), File("\r\n3-Jan-07,1,1,1,1,1,1"));
}

// A Network error gets a single attempt, no pause and no file.
TEST_F(DownloadHistoryTest, NetworkTroubleIsNotRetried) {
    source_.SetError(Request::History, "MSFT",
                     Error(SourceErrorKind::Network, "could not resolve host q.example"));
    const SymbolOutcome outcome = engine_->DownloadHistory("MSFT", Query(2007, 1, 3), Query(2007, 1, 8),
                                                           Periodicity::Daily, WriteMode::NewFile);
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    EXPECT_TRUE(pauses_.empty());
    EXPECT_EQ(StatusText(outcome), "network: could not resolve host q.example");
    EXPECT_FALSE(std::filesystem::exists(data_ / "MSFT.csv"));
}

// With a fallback set, a first source that stays rate limited through all its attempts hands the
// request to the fallback, which answers on its one call.
TEST_F(DownloadHistoryTest, FallbackAnswersWhenTheFirstSourceFails) {
    engine_->SetFallback(&fallback_);
    source_.SetError(Request::History, "MSFT", Error(SourceErrorKind::RateLimited, {}, 429));
    fallback_.SetHistory("MSFT", {FlatBar(2007, 1, 5, 5)});
    const SymbolOutcome outcome = engine_->DownloadHistory("MSFT", Query(2007, 1, 5), Query(2007, 1, 5),
                                                           Periodicity::Weekly, WriteMode::NewFile);
    EXPECT_EQ(outcome.kind, OutcomeKind::Updated);
    EXPECT_EQ(outcome.records, 1);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(source_.calls.size(), static_cast<std::size_t>(Downloader::kMaxAttempts));
    EXPECT_EQ(fallback_.calls.size(), 1u);
    // The outcome names the fallback as the source of the records.
    EXPECT_EQ(outcome.source, "tiingo");

    // A symbol the first source does not know is not asked of the fallback.
    source_.SetError(Request::History, "XYZQ", Error(SourceErrorKind::NotFound));
    fallback_.SetHistory("XYZQ", {FlatBar(2007, 1, 5, 5)});
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("XYZQ", Query(2007, 1, 5), Query(2007, 1, 5),
                                                   Periodicity::Weekly, WriteMode::NewFile)),
              -1);
    // A NotFound from the first source ends the symbol there, so the fallback's call count is
    // still 1.
    EXPECT_EQ(fallback_.calls.size(), 1u);
}

TEST_F(DownloadHistoryTest, UnsafeSymbolsNameNoFileAndNoRequest) {
    // Each of these symbols holds a path separator, is a dot name or holds a control character, so
    // none may become a file name or a request.
    for (const char* symbol : {"../evil", "a/b", "a\\b", ".", "..", "A\tB"}) {
        EXPECT_EQ(ReportCount(engine_->DownloadHistory(symbol, Query(2007, 1, 3), Query(2007, 1, 8),
                                                       Periodicity::Daily, WriteMode::NewFile)),
                  -1)
            << symbol;
        // The recent-quote path refuses the same symbols and brings no records.
        EXPECT_EQ(engine_->FetchRecentQuote(symbol).records, 0) << symbol;
    }
    // An embedded NUL needs the string constructor that takes a length, since a plain literal
    // would end at it.
    EXPECT_EQ(
        ReportCount(engine_->DownloadHistory(std::string("A\0B", 3), Query(2007, 1, 3), Query(2007, 1, 8),
                                             Periodicity::Daily, WriteMode::NewFile)),
        -1);
    EXPECT_TRUE(source_.calls.empty());
    // Nothing was created in the data folder, not even a temporary, and nothing beside it where
    // ../evil would point.
    EXPECT_TRUE(std::filesystem::is_empty(data_.Path()));
    EXPECT_FALSE(std::filesystem::exists(data_.Path().parent_path() / "evil.csv"));
}

TEST_F(DownloadHistoryTest, FailedWriteIsTheSymbolsFailure) {
    // A 300-character symbol makes a file name longer than the file system takes, so the write
    // fails with ENAMETOOLONG.
    const std::string longName(300, 'L');
    source_.SetHistory(longName, {FlatBar(2007, 1, 5, 5)});
    const SymbolOutcome outcome = engine_->DownloadHistory(longName, Query(2007, 1, 5), Query(2007, 1, 5),
                                                           Periodicity::Weekly, WriteMode::NewFile);
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    // The write error keeps the file name and errno, and the status turns the errno into its text.
    EXPECT_EQ(outcome.error, SymbolError(WriteError{longName + ".csv", ENAMETOOLONG}));
    EXPECT_EQ(StatusText(outcome), "cannot write " + longName + ".csv: File name too long");
    // The failed write leaves no file or temporary behind.
    EXPECT_TRUE(std::filesystem::is_empty(data_.Path()));
}

// A file there that cannot be read as a data file (a FIFO, opened without waiting) is never
// replaced by the answer alone.
TEST_F(DownloadHistoryTest, UnreadableFileIsNeverWrittenOver) {
    // A FIFO sits at the data file's path; opened without waiting, it yields no readable records.
    const std::filesystem::path fifo = data_ / "IBM.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    source_.SetHistory("IBM", {FlatBar(2007, 1, 5, 5)});
    const SymbolOutcome outcome = engine_->DownloadHistory("IBM", Query(2007, 1, 5), Query(2007, 1, 5),
                                                           Periodicity::Weekly, WriteMode::NewFile);
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    // The read failure is reported as a write error with EIO on the file's name.
    EXPECT_EQ(outcome.error, SymbolError(WriteError{"IBM.csv", EIO}));
    // The FIFO is still in place, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(DownloadHistoryTest, ExistingFileIsFoundWhateverTheCaseOfItsName) {
    // The stored name is lower case while the symbol is upper case.
    WriteData("msft.csv", "\r\n3-Jan-07,1,1,1,1,1,1");
    source_.SetHistory("MSFT", {FlatBar(2007, 1, 3, 3, 3), FlatBar(2007, 1, 4, 4, 4)});
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("MSFT", Query(2007, 1, 3), Query(2007, 1, 4),
                                                   Periodicity::Daily, WriteMode::OverLastRecord)),
              2);
    // The update goes into the existing file under its own name: 3 Jan is replaced with 3s and 4
    // Jan is added, and both count.
    EXPECT_EQ(ReadData("msft.csv"), File("\r\n3-Jan-07,3,3,3,3,3,3\r\n4-Jan-07,4,4,4,4,4,4"));
    EXPECT_FALSE(std::filesystem::exists(data_ / "MSFT.csv"));
    // The list is given the existing file's name.
    EXPECT_EQ(list_.calls.back(), "add msft.csv");
}

TEST_F(DownloadHistoryTest, SymbolicLinkIsUpdatedThroughTheLink) {
    TempFolder elsewhere;
    elsewhere.Write("IBM.csv", File("\r\n3-Jan-07,1,1,1,1,1,1\r\n4-Jan-07,9,9,9,9,9,9"));
    // The data folder holds only a link to a file in another folder.
    std::filesystem::create_symlink(elsewhere / "IBM.csv", data_ / "IBM.csv");
    source_.SetHistory("IBM", {FlatBar(2007, 1, 4, 4, 4), FlatBar(2007, 1, 5, 5, 5)});
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("IBM", Query(2007, 1, 4), Query(2007, 1, 5),
                                                   Periodicity::Weekly, WriteMode::OverLastRecord)),
              2);
    // The link stays a link, so the new text went to its target rather than in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(data_ / "IBM.csv"));
    // The file is merged as an update over the last record: 3 Jan is kept, 4 Jan's 9s become 4s
    // and 5 Jan is added.
    EXPECT_EQ(elsewhere.Read("IBM.csv"),
              File("\r\n3-Jan-07,1,1,1,1,1,1\r\n4-Jan-07,4,4,4,4,4,4\r\n5-Jan-07,5,5,5,5,5,5"));
}

// A damaged line whose day the answer has goes to the health journal before the file is written
// without it; when the journal cannot take it, the file stays as it was.
TEST_F(DownloadHistoryTest, DamagedLineThatLosesItsPlaceGoesToTheJournalFirst) {
    // The 4 Jan line has # in place of its high, so it cannot be read as a record, and the answer
    // brings a bar for that day.
    const std::string stored = "\r\n3-Jan-07,1,1,1,1,1,1\r\n4-Jan-07,1,#,1,1,1,1";
    source_.SetHistory("DMG", {FlatBar(2007, 1, 4, 4), FlatBar(2007, 1, 5, 5)});

    // A plain file stands where the journal's folder should be.
    program_.Write("not a folder", "");
    // The second folder given is that plain file, so the journal write below it fails with
    // ENOTDIR.
    FixedFolders blocked(data_.Path(), program_ / "not a folder");
    // A separate engine on these folders leaves engine_ with its usable program folder for the
    // second half.
    Downloader engine(source_, blocked);
    WriteData("DMG.csv", stored);
    const SymbolOutcome refused = engine.DownloadHistory("DMG", Query(2007, 1, 4), Query(2007, 1, 5),
                                                         Periodicity::Daily, WriteMode::NewFile);
    EXPECT_EQ(refused.kind, OutcomeKind::Failed);
    EXPECT_EQ(StatusText(refused), "cannot write health-journal.tsv: Not a directory");
    // The journal could not take the damaged line, so the data file is left as it was and the line
    // is not lost.
    EXPECT_EQ(ReadData("DMG.csv"), File(stored));

    // engine_ has a usable program folder, so the line goes to the journal and then the file is
    // rewritten.
    const SymbolOutcome outcome = engine_->DownloadHistory("DMG", Query(2007, 1, 4), Query(2007, 1, 5),
                                                           Periodicity::Daily, WriteMode::NewFile);
    EXPECT_EQ(StatusText(outcome), "updated (1 damaged line moved to the health journal)");
    EXPECT_EQ(ReadData("DMG.csv"),
              File("\r\n3-Jan-07,1,1,1,1,1,1\r\n4-Jan-07,4,4,4,4,1,4\r\n5-Jan-07,5,5,5,5,1,5"));
    const auto journal = ReadJournal(program_ / "health-journal.tsv");
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].event, JournalEvent::LineSetAside);
    EXPECT_EQ(journal[0].file, data_ / "DMG.csv");
    // The journal keeps the damaged line's text without its line break, together with the full
    // path of its file.
    EXPECT_EQ(journal[0].detail, "4-Jan-07,1,#,1,1,1,1");
}

} // namespace
} // namespace tessaly::test
