// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/enginefakes.h"

namespace tessaly::test {
namespace {

// Takes engine_, source_ and the data file helpers from EngineTest.
class RecentQuoteTest : public EngineTest {};

TEST_F(RecentQuoteTest, QuoteIsAppendedOrReplacesTheSameDay) {
    // Each case gives the record the file ends with, the January 2007 day of the quote, and the
    // count of records the fetch must report.
    struct Case {
        const char* lastRecord;
        int quoteDay;
        int result;
        const char* expected; // records after the first one
    };
    const Case cases[] = {
        {"4-Jan-07,1,1,1,1,1,1", 5, 1,
         "\r\n4-Jan-07,1,1,1,1,1,1\r\n5-Jan-07,29.91,30.25,29.53,29.64,44607200,29.64"},
        {"5-Jan-07,1,1,1,1,1,1", 5, 1, "\r\n5-Jan-07,29.91,30.25,29.53,29.64,44607200,29.64"},
        // Friday to Monday: only the weekend lies between.
        {"5-Jan-07,1,1,1,1,1,1", 8, 1,
         "\r\n5-Jan-07,1,1,1,1,1,1\r\n8-Jan-07,29.91,30.25,29.53,29.64,44607200,29.64"},
        // Thursday to Monday would leave Friday out; seven days later is more than five.
        {"4-Jan-07,1,1,1,1,1,1", 8, 0, "\r\n4-Jan-07,1,1,1,1,1,1"},
        {"29-Dec-06,1,1,1,1,1,1", 5, 0, "\r\n29-Dec-06,1,1,1,1,1,1"},
        // An older quote is never written.
        {"8-Jan-07,1,1,1,1,1,1", 5, 0, "\r\n8-Jan-07,1,1,1,1,1,1"},
    };
    for (const Case& c : cases) {
        // Every file starts with the same 2-Jan-06 record, so expected spells out only what
        // follows it; each case rewrites the file, undoing the one before.
        WriteData("MSFT.csv", std::string("\r\n2-Jan-06,1,1,1,1,1,1\r\n") + c.lastRecord);
        // An adjusted close of 0 is written as the close: the expected line ends with 29.64, not
        // 0.
        source_.SetRecentQuote("MSFT", DayBar(2007, 1, c.quoteDay, 29.91, 30.25, 29.53, 29.64, 44607200, 0));
        // It is 1 when the quote is appended or replaces the record of its own day. It is 0 when
        // more than one weekday lies between, as from 4-Jan-07 to 8-Jan-07, or when the quote is
        // older.
        EXPECT_EQ(engine_->FetchRecentQuote("MSFT").records, c.result) << c.lastRecord << " " << c.quoteDay;
        EXPECT_EQ(ReadData("MSFT.csv"), File(std::string("\r\n2-Jan-06,1,1,1,1,1,1") + c.expected))
            << c.lastRecord;
    }
    // Only the last call is checked: even the older quote of the final case is asked for with
    // Request::RecentQuote before it is refused.
    EXPECT_EQ(source_.calls.back().request, Request::RecentQuote);
    EXPECT_EQ(source_.calls.back().symbol, "MSFT");
}

// 9876543210 is beyond the range of a 32-bit int yet is written whole, and 0.00041 keeps all its
// digits rather than being cut to two places.
TEST_F(RecentQuoteTest, PricesKeepTheSourcesPrecisionAndVolumesAreSixtyFourBit) {
    WriteData("^DJI.csv", "\r\n4-Jan-07,1,1,1,1,1,1");
    source_.SetRecentQuote("^DJI", DayBar(2007, 1, 5, 12000, 12100, 11900, 12050, 9876543210LL, 12050));
    EXPECT_EQ(engine_->FetchRecentQuote("^DJI").records, 1);
    EXPECT_EQ(ReadData("^DJI.csv"),
              File("\r\n4-Jan-07,1,1,1,1,1,1\r\n5-Jan-07,12000,12100,11900,12050,9876543210,12050"));

    WriteData("PNY.csv", "\r\n4-Jan-07,1,1,1,1,1,1");
    source_.SetRecentQuote("PNY", DayBar(2007, 1, 5, 0.00041, 0.00043, 0.0004, 0.00042, 5, 0.00042));
    EXPECT_EQ(engine_->FetchRecentQuote("PNY").records, 1);
    EXPECT_EQ(ReadData("PNY.csv"),
              File("\r\n4-Jan-07,1,1,1,1,1,1\r\n5-Jan-07,0.00041,0.00043,0.0004,0.00042,5,0.00042"));
}

// Each bar is refused and the file is left untouched: zero prices with a close, a close above the
// high, a high below the low, and the date 30 February.
TEST_F(RecentQuoteTest, UnusableQuotesWriteNothing) {
    const Bar quotes[] = {
        DayBar(2007, 1, 5, 0, 0, 0, 29.64, 0, 29.64),             // before the opening
        DayBar(2007, 1, 5, 29.91, 30.25, 29.53, 31, 100, 31),     // last above the high
        DayBar(2007, 1, 5, 29.91, 29.5, 29.53, 29.52, 100, 29.6), // high below the low
        DayBar(2007, 2, 30, 29.91, 30.25, 29.53, 29.64, 100, 29.64),
    };
    const std::string before = "\r\n4-Jan-07,1,1,1,1,1,1";
    for (const Bar& quote : quotes) {
        WriteData("MSFT.csv", before);
        source_.SetRecentQuote("MSFT", quote);
        // The close is streamed so that a failure names the case it came from.
        EXPECT_EQ(engine_->FetchRecentQuote("MSFT").records, 0) << quote.close;
        EXPECT_EQ(ReadData("MSFT.csv"), File(before)) << quote.close;
    }
    // A transient source error with code 500 fails the symbol, puts the code in its status and
    // leaves the file as it was.
    source_.SetError(Request::RecentQuote, "MSFT", Error(SourceErrorKind::Transient, {}, 500));
    const SymbolOutcome outcome = engine_->FetchRecentQuote("MSFT");
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    EXPECT_EQ(StatusText(outcome), "server error 500");
    EXPECT_EQ(ReadData("MSFT.csv"), File(before));
}

// A symbol starting with $, or a data file that is missing or holds only its header, makes no
// request; M&M is still asked for, though its record also has a zero volume.
TEST_F(RecentQuoteTest, CurrencyPairsAndFilesWithoutRecordsAskNothing) {
    WriteData("$EURUSD.csv", "\r\n4-Jan-07,1,1,1,1,0,1");
    EXPECT_EQ(engine_->FetchRecentQuote("$EURUSD").records, 0);
    source_.SetRecentQuote("NEW", DayBar(2007, 1, 5, 2, 3, 1, 2, 5, 2));
    EXPECT_EQ(engine_->FetchRecentQuote("NEW").records, 0);
    // No file is created for a symbol that had none.
    EXPECT_FALSE(std::filesystem::exists(data_ / "NEW.csv"));
    // Written straight through data_, so the file holds the header and no record.
    data_.Write("NEW.csv", std::string(kHeader));
    EXPECT_EQ(engine_->FetchRecentQuote("NEW").records, 0);
    EXPECT_EQ(ReadData("NEW.csv"), kHeader);
    EXPECT_TRUE(source_.calls.empty());

    WriteData("M&M.csv", "\r\n4-Jan-07,1,1,1,1,0,1");
    EXPECT_EQ(engine_->FetchRecentQuote("M&M").records, 0);
    // ASSERT, so that calls[0] below is read only when exactly one call was made.
    ASSERT_EQ(source_.calls.size(), 1u);
    EXPECT_EQ(source_.calls[0].symbol, "M&M");
}

} // namespace
} // namespace tessaly::test
