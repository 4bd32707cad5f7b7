// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/chartsource.h"
#include "core/sources/shortestprice.h"
#include "sources/sourcetest.h"
#include "support/testclock.h"

namespace tessaly::test {
namespace {

// Reads the recorded answer at TESSALY_CHART_FIXTURES/exchanges/<symbol>.json, with the symbol
// used unchanged as the file name, so "EURUSD=X" reads "EURUSD=X.json".
std::string ExchangeFixture(const std::string& symbol) {
    return ReadFixture(std::filesystem::path(TESSALY_CHART_FIXTURES) / "exchanges" / (symbol + ".json"));
}

// The fake server's reply is registered under this path with the raw symbol, although the request
// targets recorded later show the symbol percent-encoded, as in "EURUSD%3DX".
std::string ChartPath(const std::string& symbol) {
    return "/v8/finance/chart/" + symbol;
}

// A recorded-shape answer of one exchange, whose bars are stamped near midnight on both sides of a
// change of daylight saving time, so a fixed offset would put some of them on the day before.
struct ExchangeCase {
    // Test name suffix, which PrintTo and the name generator both use, so it must be a valid test
    // identifier.
    const char* name;
    std::string symbol;
    // Expected ISO day of each bar, in the order the source returns them.
    std::vector<std::string> dates;
    // Expected Shortest text of each close, so precision like "120.998" or a whole "9875" is
    // compared exactly.
    std::vector<std::string> closes;
    // Shortest text of the last bar's adjusted close, kept apart from its close because the Split
    // case has two different values.
    std::string lastAdjustedClose;
    std::int64_t lastVolume;
};

// Googletest prints a parameter through this overload in failure output, so only the case name
// appears instead of the struct's bytes.
void PrintTo(const ExchangeCase& exchange, std::ostream* out) {
    *out << exchange.name;
}

// Adds the case parameter to SourceTest, which supplies server_, log_, Make and the helpers these
// tests use.
class ChartExchangeTest : public SourceTest, public ::testing::WithParamInterface<ExchangeCase> {};

// One request per exchange is answered from its fixture, and every bar must land on the exchange's
// own calendar day with the prices read exactly.
TEST_P(ChartExchangeTest, BarsComeOnTheExchangesOwnDaysWithTheSourcesPrecision) {
    const ExchangeCase& exchange = GetParam();
    server_.SetReply(ChartPath(exchange.symbol), Reply{.body = ExchangeFixture(exchange.symbol)});
    // The range of 2023-01-01 to 2024-12-31 covers every fixture, from the Copenhagen bars of
    // October 2023 to the NVDA bars of June 2024, so no bar is dropped by the range filter.
    const auto bars = Make(SourceKind::Chart)
                          ->History(exchange.symbol, Day(2023, 1, 1), Day(2024, 12, 31), Periodicity::Daily);
    // ASSERT returns before Value() is read when the source failed, and prints the reason text.
    ASSERT_TRUE(bars) << ReasonText(bars.Error());
    EXPECT_EQ(DatesOf(bars.Value()), exchange.dates);
    std::vector<std::string> closes;
    for (const Bar& bar : bars.Value())
        closes.push_back(Shortest(bar.close));
    EXPECT_EQ(closes, exchange.closes);
    // In the Split case this is "120.8801" against a close of "120.91", so adjusted close and
    // close come from separate columns.
    EXPECT_EQ(Shortest(bars.Value().back().adjustedClose), exchange.lastAdjustedClose);
    EXPECT_EQ(bars.Value().back().volume, exchange.lastVolume);
    // An empty log shows the zone name was known; the unknown-zone test below expects exactly one
    // line here.
    EXPECT_TRUE(log_.empty());
}

// In the Crypto case, Saturday 30 and Sunday 31 March are present because the pair trades every
// day. The Copenhagen and Future cases jump from a Friday to a Monday across a weekend. The stock
// cases skip Good Friday, 29 March, which the currency test below keeps.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, ChartExchangeTest,
    ::testing::Values(ExchangeCase{"Jakarta",
                                   "BBCA.JK",
                                   {"2024-03-27", "2024-03-28", "2024-04-01", "2024-04-02"},
                                   {"9875", "9925", "9950", "10000"},
                                   "10000",
                                   52345600},
                      // The halted day of 4 April (null prices) is left out.
                      ExchangeCase{"Oslo",
                                   "EQNR.OL",
                                   {"2024-03-26", "2024-03-27", "2024-04-02", "2024-04-03"},
                                   {"288.15", "287.6", "292.85", "294.1"},
                                   "294.1",
                                   5987600},
                      ExchangeCase{"London",
                                   "VOD.L",
                                   {"2024-03-27", "2024-03-28", "2024-04-02", "2024-04-03"},
                                   {"69.88", "70.42", "70.94", "70.5"},
                                   "70.5",
                                   43210987},
                      ExchangeCase{"Copenhagen",
                                   "NOVO-B.CO",
                                   {"2023-10-25", "2023-10-26", "2023-10-27", "2023-10-30", "2023-10-31"},
                                   {"664.9", "670.1", "663.4", "669.8", "676.2"},
                                   "676.2",
                                   2234567},
                      ExchangeCase{"Frankfurt",
                                   "SAP.DE",
                                   {"2024-03-27", "2024-03-28", "2024-04-02", "2024-04-03"},
                                   {"180.5", "180.3", "177.1", "178.64"},
                                   "178.64",
                                   1345678},
                      ExchangeCase{"Crypto",
                                   "BTC-USD",
                                   {"2024-03-30", "2024-03-31", "2024-04-01"},
                                   {"69645.3", "71333.65", "69702.15"},
                                   "69702.15",
                                   34873527352},
                      ExchangeCase{"Future",
                                   "CL=F",
                                   {"2024-03-06", "2024-03-07", "2024-03-08", "2024-03-11", "2024-03-12"},
                                   {"79.13", "78.93", "78.01", "77.93", "77.56"},
                                   "77.56",
                                   301234},
                      ExchangeCase{"Split",
                                   "NVDA",
                                   {"2024-06-05", "2024-06-06", "2024-06-07", "2024-06-10", "2024-06-11"},
                                   {"122.44", "120.998", "120.888", "121.79", "120.91"},
                                   "120.8801",
                                   222551200}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain SourceTest fixture for the single Chart cases that follow.
class ChartSourceTest : public SourceTest {};

// Pair("EURUSD") is answered from the "EURUSD=X" fixture, so the pair name gains "=X". The open
// "1.08235" shows that five decimals survive the reading.
TEST_F(ChartSourceTest, CurrencyPairBarsAtMidnightLondonKeepTheirDayAndFiveDecimals) {
    server_.SetReply(ChartPath("EURUSD=X"), Reply{.body = ExchangeFixture("EURUSD=X")});
    const auto bars =
        Make(SourceKind::Chart)->Pair("EURUSD", Day(2024, 3, 1), Day(2024, 4, 30), Periodicity::Daily);
    ASSERT_TRUE(bars) << ReasonText(bars.Error());
    EXPECT_EQ(DatesOf(bars.Value()), (std::vector<std::string>{"2024-03-27", "2024-03-28", "2024-03-29",
                                                               "2024-04-01", "2024-04-02"}));
    EXPECT_EQ(Shortest(bars.Value().front().open), "1.08235");
    EXPECT_EQ(Shortest(bars.Value().front().close), "1.0823");
    // The pair costs exactly one request.
    ASSERT_EQ(Targets().size(), 1u);
    // '=' is sent as %3D in the target, and the query follows the path.
    EXPECT_TRUE(Targets()[0].starts_with("/v8/finance/chart/EURUSD%3DX?")) << Targets()[0];
}

TEST_F(ChartSourceTest, RecentQuoteIsDatedInTheExchangesZone) {
    server_.SetReply(ChartPath("EURUSD=X"), Reply{.body = ExchangeFixture("EURUSD=X")});
    server_.SetReply(ChartPath("EQNR.OL"), Reply{.body = ExchangeFixture("EQNR.OL")});
    // One source serves both symbols, so the second quote reuses the state of the first.
    const auto source = Make(SourceKind::Chart);
    // Five past midnight in London on 3 April is still 2 April in UTC.
    const auto pair = source->RecentQuote("EURUSD=X");
    ASSERT_TRUE(pair) << ReasonText(pair.Error());
    // Dated by London's day, one day later than the UTC day of the same moment.
    EXPECT_EQ(IsoText(pair.Value().date), "2024-04-03");
    EXPECT_EQ(Shortest(pair.Value().close), "1.0735");
    // The day's bar gives the open; the meta gives the last price.
    const auto stock = source->RecentQuote("EQNR.OL");
    ASSERT_TRUE(stock) << ReasonText(stock.Error());
    // Bar fields run date, open, high, low, close, adjusted close, volume. The close and volume
    // equal the last bar of the Oslo history case, and the adjusted close copies the close.
    EXPECT_EQ(stock.Value(), (Bar{Day(2024, 4, 3), 293.0, 295.55, 291.2, 294.1, 294.1, 5987600}));
}

// The zone name in the fixture is swapped for one no zone database knows, so dates fall back to
// the answer's fixed gmtoffset.
TEST_F(ChartSourceTest, UnknownZoneFallsBackToTheFixedOffsetAndSaysSoOnce) {
    std::string answer = ExchangeFixture("EQNR.OL");
    // 11 is the length of "Europe/Oslo", so the whole name is replaced.
    answer.replace(answer.find("Europe/Oslo"), 11, "Mars/Olympus");
    server_.SetReply(ChartPath("EQNR.OL"), Reply{.body = answer});
    const auto source = Make(SourceKind::Chart);
    // Two History calls on the same source test that the fallback is reported only once per source
    // and not on every answer.
    for (int i = 0; i < 2; ++i) {
        const auto bars = source->History("EQNR.OL", Day(2024, 3, 1), Day(2024, 4, 30), Periodicity::Daily);
        ASSERT_TRUE(bars) << ReasonText(bars.Error());
        // Summer's midnight bars land on the day before with winter's offset.
        EXPECT_EQ(DatesOf(bars.Value()),
                  (std::vector<std::string>{"2024-03-26", "2024-03-27", "2024-04-01", "2024-04-02"}));
    }
    // One log line after two calls, and it names the unknown zone.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("Mars/Olympus"), std::string::npos) << log_[0];
}

// The same range is asked with each periodicity, and only the interval part of the target changes.
TEST_F(ChartSourceTest, RequestsNameTheRangeAndTheIntervalOfEachPeriodicity) {
    server_.SetReply(ChartPath("SAP.DE"), Reply{.body = ExchangeFixture("SAP.DE")});
    const auto source = Make(SourceKind::Chart);
    for (const Periodicity periodicity : {Periodicity::Daily, Periodicity::Weekly, Periodicity::Monthly})
        ASSERT_TRUE(source->History("SAP.DE", Day(2024, 3, 25), Day(2024, 4, 5), periodicity));
    // period1 1711324800 is 2024-03-25 00:00 UTC, which is 19807 days times 86400. period2
    // 1712361600 is 12 days later, 2024-04-06, the day after the last day asked, so the end day is
    // included whole.
    const std::string range = "/v8/finance/chart/SAP.DE?period1=1711324800&period2=1712361600&interval=";
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{range + "1d&events=div,splits", range + "1wk&events=div,splits",
                                        range + "1mo&events=div,splits"}));
}

// Both ends of the range are inclusive. The fixture holds 03-27, 03-28, 04-02 and 04-03, and
// asking 03-28 through 04-02 keeps exactly the two days inside.
TEST_F(ChartSourceTest, BarsOutsideTheRangeAskedForAreLeftOut) {
    server_.SetReply(ChartPath("VOD.L"), Reply{.body = ExchangeFixture("VOD.L")});
    const auto bars =
        Make(SourceKind::Chart)->History("VOD.L", Day(2024, 3, 28), Day(2024, 4, 2), Periodicity::Daily);
    ASSERT_TRUE(bars);
    EXPECT_EQ(DatesOf(bars.Value()), (std::vector<std::string>{"2024-03-28", "2024-04-02"}));
}

// The UTF-8 byte-order mark before the JSON must not stop it from parsing. A quote object with no
// timestamp column is read as success with zero bars, not as an error.
TEST_F(ChartSourceTest, ByteOrderMarkIsStrippedAndAnEmptyRangeHasNoBars) {
    server_.SetReply(ChartPath("SAP.DE"), Reply{.body = "\xEF\xBB\xBF" + ExchangeFixture("SAP.DE")});
    server_.SetReply(ChartPath("EMPTY"),
                     Reply{.body = R"({"chart":{"result":[{"meta":{"symbol":"EMPTY","gmtoffset":3600,)"
                                   R"("exchangeTimezoneName":"Europe/Berlin"},"indicators":{"quote":[{}],)"
                                   R"("adjclose":[{}]}}],"error":null}})"});
    const auto source = Make(SourceKind::Chart);
    const auto marked = source->History("SAP.DE", Day(2024, 1, 1), Day(2024, 12, 31), Periodicity::Daily);
    ASSERT_TRUE(marked) << ReasonText(marked.Error());
    // Four bars, the same count as the Frankfurt case without the mark.
    EXPECT_EQ(marked.Value().size(), 4u);
    const auto empty = source->History("EMPTY", Day(2024, 1, 1), Day(2024, 12, 31), Periodicity::Daily);
    ASSERT_TRUE(empty) << ReasonText(empty.Error());
    EXPECT_TRUE(empty.Value().empty());
}

// ChartSource is built directly so the sleep hook records each wait instead of sleeping, with a
// minimum gap of 500 ms between requests.
TEST_F(ChartSourceTest, RequestsArePacedAndCarryABrowsersAgent) {
    server_.SetReply(ChartPath("SAP.DE"), Reply{.body = ExchangeFixture("SAP.DE")});
    std::vector<long long> sleeps;
    const std::string base = server_.BaseUrl();
    // All three addresses point at the fake server.
    ChartSource source(
        transport_, ChartAddresses{base, base, base}, std::chrono::milliseconds(500), settings_,
        SourceHooks{.sleep = [&sleeps](std::chrono::milliseconds wait) { sleeps.push_back(wait.count()); }});
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(source.History("SAP.DE", Day(2024, 3, 25), Day(2024, 4, 5), Periodicity::Daily));
    // The first request needs no wait, so only the second records a sleep. It is the rest of the
    // 500 ms gap after the time the first request took, hence more than 400 and at most 500.
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_GT(sleeps[0], 400);
    EXPECT_LE(sleeps[0], 500);
    // Every request the server saw carries the browser user agent.
    for (const auto& request : server_.Requests())
        EXPECT_EQ(request.headers.at("User-Agent"), kBrowserUserAgent);
}

TEST_F(ChartSourceTest, RecentQuoteAsksForTheTenDaysBeforeNowWithTheSymbolEncoded) {
    // The clock is pinned at 1599004800, which is 2020-09-02 00:00 UTC, or 18507 days times 86400.
    const test::ScopedClock clock(std::make_shared<test::FixedClock>(Day(2020, 9, 2), 1599004800));
    // No reply is set for this path, so the quote fails, but the request target is still recorded.
    EXPECT_FALSE(Make(SourceKind::Chart)->RecentQuote("BRK B&x"));
    // period1 is now minus 10 times 86400, so 1599004800 - 864000 = 1598140800. The space becomes
    // %20 and '&' becomes %26, so the symbol cannot split the query.
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/v8/finance/chart/BRK%20B%26x?period1=1598140800"
                                                   "&period2=1599004800&interval=1d&events=div,splits"}));
}

// An end before the start succeeds with no bars. An invalid start date, month 14 and day 40, fails
// as BadAnswer. Neither of them sends a request.
TEST_F(ChartSourceTest, RangeThatEndsBeforeItStartsOrIsNoDateAsksNothing) {
    const auto source = Make(SourceKind::Chart);
    const auto empty = source->History("SAP.DE", Day(2024, 1, 5), Day(2024, 1, 3), Periodicity::Daily);
    ASSERT_TRUE(empty) << ReasonText(empty.Error());
    EXPECT_TRUE(empty.Value().empty());
    const auto undated = source->History("SAP.DE", Day(2024, 14, 40), Day(2024, 1, 3), Periodicity::Daily);
    ASSERT_FALSE(undated);
    EXPECT_EQ(undated.Error().kind, SourceErrorKind::BadAnswer);
    // Covers both calls: neither reached the server.
    EXPECT_TRUE(Targets().empty());
}

// Each meta lacks a usable price or time: no fields at all, a null price, a negative price, or a
// price with no regularMarketTime. All four give the same reason text.
TEST_F(ChartSourceTest, ChartWithoutAUsablePriceGivesNoRecentQuote) {
    const auto source = Make(SourceKind::Chart);
    for (const std::string meta :
         {R"({})", R"({"regularMarketPrice":null,"regularMarketTime":1704412800})",
          R"({"regularMarketPrice":-1,"regularMarketTime":1704412800})", R"({"regularMarketPrice":12.5})"}) {
        // The same path's reply is replaced on each pass while the same source is reused.
        server_.SetReply(ChartPath("ODD"), Reply{.body = R"({"chart":{"result":[{"meta":)" + meta + "}]}}"});
        const auto quote = source->RecentQuote("ODD");
        ASSERT_FALSE(quote) << meta;
        EXPECT_EQ(ReasonText(quote.Error()), "bad answer: the answer holds no recent price") << meta;
    }
}

// A chart whose columns hold an odd entry, and the days of the bars that are kept.
struct OddBarCase {
    const char* name;
    // JSON text placed as the value of "timestamp", so it can hold a non-number or a non-array.
    std::string timestamps;
    // JSON array placed as the close column, and the open, high and low columns stay fixed.
    std::string closes;
    // Expected days of the bars that are kept.
    std::vector<std::string> dates;
};

void PrintTo(const OddBarCase& odd, std::ostream* out) {
    *out << odd.name;
}

// SourceTest fixture parameterized by OddBarCase for the column-shape cases.
class ChartOddBarTest : public SourceTest, public ::testing::WithParamInterface<OddBarCase> {};

// The answer has gmtoffset 0 and the London zone, so January days equal UTC days. 1704240000,
// 1704326400 and 1704412800 are 3, 4 and 5 January 2024 at 00:00 UTC.
TEST_P(ChartOddBarTest, BarWithoutAMomentOrAPriceIsLeftOutAndTheOthersKept) {
    const OddBarCase& odd = GetParam();
    const std::string prices =
        R"("open":[1.5,2,2.5],"high":[1.5,2,2.5],"low":[1.5,2,2.5],"close":)" + odd.closes;
    server_.SetReply(ChartPath("ODD"),
                     Reply{.body = R"({"chart":{"result":[{"meta":{"symbol":"ODD","gmtoffset":0,)"
                                   R"("exchangeTimezoneName":"Europe/London"},"timestamp":)" +
                                   odd.timestamps + R"(,"indicators":{"quote":[{)" + prices +
                                   R"(}],"adjclose":[{}]}}],"error":null}})"});
    const auto bars =
        Make(SourceKind::Chart)->History("ODD", Day(2024, 1, 1), Day(2024, 1, 31), Periodicity::Daily);
    // Every case succeeds. Odd entries drop only their own bar, or all bars, but never fail the
    // answer.
    ASSERT_TRUE(bars) << ReasonText(bars.Error());
    EXPECT_EQ(DatesOf(bars.Value()), odd.dates);
}

// A string timestamp drops only its bar. 1e300 is out of range for a moment and drops the first
// bar. A null close drops the middle bar. A timestamp that is not an array gives no bars at all.
INSTANTIATE_TEST_SUITE_P(Columns, ChartOddBarTest,
                         ::testing::Values(OddBarCase{"OneBadTimestamp",
                                                      R"([1704240000,"x",1704412800])",
                                                      "[1.5,2,2.5]",
                                                      {"2024-01-03", "2024-01-05"}},
                                           OddBarCase{"TimestampOutOfRange",
                                                      "[1e300,1704326400,1704412800]",
                                                      "[1.5,2,2.5]",
                                                      {"2024-01-04", "2024-01-05"}},
                                           OddBarCase{"NullClose",
                                                      "[1704240000,1704326400,1704412800]",
                                                      "[1.5,null,2.5]",
                                                      {"2024-01-03", "2024-01-05"}},
                                           OddBarCase{
                                               "TimestampsOfTheWrongType", R"("x")", "[1.5,2,2.5]", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Prices the service holds as 32-bit floats come back with the float's shortest text.
struct FloatCase {
    const char* name;
    // The double the service sends, which may be the exact value of a float.
    double sent;
    // Expected Shortest text after FromFloatPrice.
    std::string stored;
};

void PrintTo(const FloatCase& c, std::ostream* out) {
    *out << c.name;
}

// Needs no server: FromFloatPrice is checked on its own.
class FloatPriceTest : public ::testing::TestWithParam<FloatCase> {};

// 1.0822999477386475 reads as "1.0823", and 113.95610809326172 reads as "113.95611", the shortest
// text that gives back the same float.
TEST_P(FloatPriceTest, PriceHasTheFloatsShortestText) {
    EXPECT_EQ(Shortest(FromFloatPrice(GetParam().sent)), GetParam().stored);
}

// 1e300 is beyond a float's range and keeps its double text "1e+300". 0.00042 and its float form
// 0.000419999989 give the same "0.00042".
INSTANTIATE_TEST_SUITE_P(Prices, FloatPriceTest,
                         ::testing::Values(FloatCase{"FourDecimals", 1.121700029, "1.1217"},
                                           FloatCase{"SmallDecimal", 0.00042, "0.00042"},
                                           FloatCase{"SmallDecimalAsFloat", 0.000419999989, "0.00042"},
                                           FloatCase{"FourDecimalsAsFloat", 1.0822999477386475, "1.0823"},
                                           FloatCase{"FiveDecimalsAsFloat", 113.95610809326172, "113.95611"},
                                           FloatCase{"Whole", 9875, "9875"},
                                           FloatCase{"Huge", 1e300, "1e+300"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test
