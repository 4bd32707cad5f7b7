// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/enginefakes.h"

#include "core/net/curlsession.h"
#include "core/sources/chartapisource.h"
#include "core/sources/quoterequests.h"
#include "core/sources/quotesession.h"
#include "core/sources/sourcefactory.h"
#include "support/fakequoteserver.h"

#include <fstream>
#include <sstream>

namespace tessaly::test {
namespace {

// Reads a whole fixture from the folder named by TESSALY_CHART_FIXTURES in binary mode, so the
// JSON reaches the fake server byte for byte.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TESSALY_CHART_FIXTURES) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a historical request; Currency below differs only in its form, which the chart source
// turns into the pair's =X chart, as the currency test shows.
QuoteRequest History(const std::string& symbol, std::chrono::year_month_day first,
                     std::chrono::year_month_day last, Periodicity periodicity) {
    return {QuoteRequest::Form::Historical, symbol, first, last, periodicity};
}

QuoteRequest Currency(const std::string& symbol, std::chrono::year_month_day first,
                      std::chrono::year_month_day last, Periodicity periodicity) {
    return {QuoteRequest::Form::Currency, symbol, first, last, periodicity};
}

// Recent quote and quote page requests carry only the form and the symbol; their dates and
// periodicity stay at the defaults of QuoteRequest.
QuoteRequest Recent(const std::string& symbol) {
    return {QuoteRequest::Form::RecentQuote, symbol};
}

QuoteRequest Page(const std::string& symbol) {
    return {QuoteRequest::Form::QuotePage, symbol};
}

// The old chart adapter and the engine over the chart source, both over libcurl, the service on
// the fake server.
class ChartApiTest : public ::testing::Test {
protected:
    using Trouble = FakeQuoteServer::Trouble;
    using Request = FakeQuoteServer::Request;

    // The server has to be running before its base URL is read. Each listed symbol is served from
    // its own fixture, and symbols not listed here, such as XYZQ, are answered as unknown.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        for (const char* symbol : {"AAPL", "^GSPC", "EURUSD=X", "GOOG", "FPH.NZ"})
            server_.SetChart(symbol, Fixture(std::string(symbol) + ".json"));
        // The yahoo-chart+ prefix marks the server's address as a chart API base, which both the
        // old adapter and the source translate into chart calls; a plain base passes through as
        // given, as the pacing test shows.
        base_ = "yahoo-chart+" + server_.BaseUrl();
        Endpoints endpoints{base_, base_, base_, ""};
        // A zero interval keeps the source from spacing its requests, so the engine tests run
        // without waits.
        endpoints.minRequestIntervalMs = 0;
        source_ = MakeQuoteSource(SourceKind::Chart, endpoints, SourceSettings{}, transport_);
        engine_ = std::make_unique<Downloader>(*source_, folders_, messages_);
        // Retry pauses are recorded instead of slept, which keeps the tests fast and lets the 429
        // test count them.
        engine_->SetRetryPause([this](std::chrono::milliseconds pause) { pauses_.push_back(pause.count()); });
    }

    // The answer lines the old adapter gives for one request.
    std::vector<std::string> Lines(const QuoteRequest& request) {
        // The session name is sent as the user agent only for plain URLs; chart calls send
        // kBrowserUserAgent instead, as the first test checks.
        std::unique_ptr<HttpSession> session = chart_.OpenSession("MySession");
        // OpenQuoteRequest builds the request's address on base_ and the chart transport answers
        // it from the translated JSON; every answer is expected to have status 200, even the one
        // for an unknown symbol.
        std::unique_ptr<HttpAnswer> answer = OpenQuoteRequest(*session, base_, request);
        EXPECT_EQ(answer->Status(), 200);
        std::vector<std::string> lines;
        std::string line;
        // Each line comes back without its line ending, header first.
        while (answer->ReadLine(line))
            lines.push_back(line);
        return lines;
    }

    std::string ReadData(std::string_view name) const { return data_.Read(name); }
    // Prepends kHeader so the data file looks like one the engine wrote itself before
    // FetchRecentQuote appends to it.
    void WriteData(std::string_view name, std::string_view records) const {
        data_.Write(name, std::string(kHeader) + std::string(records));
    }

    // The clock stands on 8 January 2024, the day of the GOOG fixture's live bar, which the
    // history tests expect to be left out and the recent quote test expects to be added.
    std::shared_ptr<FixedClock> clock_ = std::make_shared<FixedClock>(std::chrono::year{2024} / 1 / 8, 1000);
    ScopedClock scopedClock_{clock_};
    FakeQuoteServer server_;
    TempFolder data_;
    TempFolder program_;
    FixedFolders folders_{data_.Path(), program_.Path()};
    CurlTransport transport_{
        CurlLimits{std::chrono::milliseconds(2000), std::chrono::seconds(5), std::chrono::milliseconds(300)}};
    test::ScriptedMessageBoxes messages_;
    std::vector<long long> pauses_;
    std::vector<long long> sleeps_;
    // The old adapter spaces chart calls 500 ms apart, and its sleep hook records each wait
    // instead of sleeping, so the pacing test can read the waits.
    ChartApiTransport chart_{transport_, std::chrono::milliseconds(500),
                             [this](std::chrono::milliseconds wait) { sleeps_.push_back(wait.count()); }};
    std::string base_;
    std::unique_ptr<QuoteSource> source_;
    std::unique_ptr<Downloader> engine_;
};

TEST_F(ChartApiTest, HistoricalAnswerIsTheOldCsvNewestFirst) {
    // period1 is the first day at 00:00 UTC (1598486400 for 27 August 2020) and period2 the
    // midnight after the last day (1599004800, 2 September), so the whole last day is asked for.
    EXPECT_EQ(Lines(History("AAPL", Query(2020, 8, 27), Query(2020, 9, 1), Periodicity::Daily)),
              (std::vector<std::string>{"Date,Open,High,Low,Close,Volume,Adj Close",
                                        "2020-09-01,132.76,134.80,130.53,134.18,151948100,132.3826",
                                        "2020-08-31,127.58,131.00,126.00,129.04,225702700,127.3115",
                                        "2020-08-28,126.0125,126.4425,124.5775,124.8075,187630000,123.1348",
                                        "2020-08-27,127.1425,127.485,123.8325,125.01,155552400,123.3346"}));
    // Each call to Lines sends exactly one request, so the indexes below follow the calls in
    // order.
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0],
              "/v8/finance/chart/AAPL?period1=1598486400&period2=1599004800&interval=1d&events=div,splits");
    EXPECT_EQ(server_.LastUserAgent(), kBrowserUserAgent);

    // The null bar is dropped; weekly and monthly requests ask for weekly and monthly bars.
    EXPECT_EQ(Lines(History("^GSPC", Query(2024, 1, 2), Query(2024, 1, 5), Periodicity::Weekly)),
              (std::vector<std::string>{"Date,Open,High,Low,Close,Volume,Adj Close",
                                        "2024-01-05,4690.57,4721.49,4682.11,4697.24,3844370000,4697.24",
                                        "2024-01-03,4725.07,4729.29,4699.71,4704.81,3950760000,4704.81",
                                        "2024-01-02,4745.20,4754.33,4722.67,4742.83,3743050000,4742.83"}));
    // The caret of ^GSPC is percent-encoded as %5E, and the weekly periodicity becomes interval
    // 1wk.
    EXPECT_EQ(
        server_.Requests()[1],
        "/v8/finance/chart/%5EGSPC?period1=1704153600&period2=1704499200&interval=1wk&events=div,splits");
    Lines(History("^GSPC", Query(2024, 1, 2), Query(2024, 1, 5), Periodicity::Monthly));
    EXPECT_NE(server_.Requests()[2].find("&interval=1mo&"), std::string::npos);

    // The live bar of 8 January lies after the end of the request.
    EXPECT_EQ(Lines(History("GOOG", Query(2024, 1, 4), Query(2024, 1, 5), Periodicity::Daily)),
              (std::vector<std::string>{"Date,Open,High,Low,Close,Volume,Adj Close",
                                        "2024-01-05,137.38,138.13,135.72,136.99,23034400,136.99",
                                        "2024-01-04,139.40,139.72,136.80,137.39,25024800,137.39"}));

    // Thirteen hours ahead of UTC: each bar is dated on its exchange's day, not on the UTC day before.
    EXPECT_EQ(Lines(History("FPH.NZ", Query(2024, 1, 7), Query(2024, 1, 9), Periodicity::Daily)),
              (std::vector<std::string>{"Date,Open,High,Low,Close,Volume,Adj Close",
                                        "2024-01-09,23.00,23.35,22.95,23.30,388201,22.9076",
                                        "2024-01-08,22.90,23.10,22.75,23.00,412380,22.6127"}));

    // A symbol the server does not know gives the single line Not Found instead of a header.
    EXPECT_EQ(Lines(History("XYZQ", Query(2024, 1, 2), Query(2024, 1, 5), Periodicity::Daily)),
              (std::vector<std::string>{"Not Found"}));
    // A range whose first day lies after its last is answered empty without any request, so the
    // request count stays where it was.
    const std::size_t sent = server_.Requests().size();
    EXPECT_TRUE(Lines(History("GOOG", Query(2024, 1, 6), Query(2024, 1, 4), Periodicity::Daily)).empty());
    EXPECT_EQ(server_.Requests().size(), sent);
}

TEST_F(ChartApiTest, CurrencyAnswerIsTheCurrencyServersLines) {
    // The dollar sign is dropped and the symbol uppercased, EURUSD=X is requested (encoded
    // EURUSD%3DX), and the answer is in the currency server's oldest-first format with volume 0;
    // period2 1704412800 is the midnight after 4 January.
    EXPECT_EQ(
        Lines(Currency("$eurusd", Query(2024, 1, 2), Query(2024, 1, 4), Periodicity::Daily)),
        (std::vector<std::string>{"<TICKER>,<PER>,<DTYYYYMMDD>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>",
                                  "EURUSD,D,20240102,000000,1.1039,1.1043,1.094,1.1039,0",
                                  "EURUSD,D,20240103,000000,1.0942,1.0953,1.0893,1.0942,0",
                                  "EURUSD,D,20240104,000000,1.0922,1.0973,1.0918,1.0922,0"}));
    EXPECT_EQ(
        server_.Requests()[0],
        "/v8/finance/chart/EURUSD%3DX?period1=1704153600&period2=1704412800&interval=1d&events=div,splits");
    Lines(Currency("$EURUSD", Query(2024, 1, 2), Query(2024, 1, 4), Periodicity::Weekly));
    EXPECT_NE(server_.Requests()[1].find("&interval=1wk&"), std::string::npos);
    // The server has no XAUXAG=X chart, so the currency request ends as Not Found, like an unknown
    // stock.
    EXPECT_EQ(Lines(Currency("$XAUXAG", Query(2024, 1, 2), Query(2024, 1, 4), Periodicity::Daily)),
              (std::vector<std::string>{"Not Found"}));
}

TEST_F(ChartApiTest, RecentQuoteIsTheLatestBarAndTheMarketPrice) {
    // Now is 1599004800, 2 September 2020 at 00:00 UTC; the recent quote asks from ten days
    // earlier, 1598140800, up to now.
    clock_->SetNowSeconds(1599004800);
    EXPECT_EQ(Lines(Recent("AAPL")),
              (std::vector<std::string>{"\"AAPL\",134.18,\"9/1/2020\",5.14,132.76,134.80,130.53,151948100"}));
    EXPECT_EQ(server_.Requests()[0],
              "/v8/finance/chart/AAPL?period1=1598140800&period2=1599004800&interval=1d&events=div,splits");
    EXPECT_EQ(Lines(Recent("FPH.NZ")),
              (std::vector<std::string>{"\"FPH.NZ\",23.52,\"1/15/2024\",0.17,23.40,23.60,23.30,220118"}));
    // An unknown symbol still gives one quote line, with N/A in every field after the symbol.
    EXPECT_EQ(Lines(Recent("XYZQ")), (std::vector<std::string>{"\"XYZQ\",N/A,\"N/A\",N/A,N/A,N/A,N/A,N/A"}));
    // The quote page is not part of the chart API: it is answered empty without a request.
    EXPECT_TRUE(Lines(Page("^GSPC")).empty());
    // Three requests for four calls, because the quote page sent none.
    EXPECT_EQ(server_.Requests().size(), 3u);
}

// The header of every historical answer, even one that holds no records.
constexpr const char* kChartHeader = "Date,Open,High,Low,Close,Volume,Adj Close";
// 1704153600 is 2 January 2024 at 00:00 UTC and 1704499200 is four days later, 6 January; the
// translations take this range directly.
constexpr std::int64_t kFirstSecond = 1704153600;
constexpr std::int64_t kLastSecond = 1704499200;

// An odd answer of the chart API and the history lines it gives.
struct OddAnswer {
    const char* name;
    std::string body;
    int status;
    std::vector<std::string> lines;
};

// Prints only the case name, so a failing case is named by it and not by its whole body.
void PrintTo(const OddAnswer& c, std::ostream* out) {
    *out << c.name;
}

class ChartApiOddAnswerTest : public testing::TestWithParam<OddAnswer> {};

TEST_P(ChartApiOddAnswerTest, GivesNoRecordOrOnlyTheGoodOnes) {
    // TranslateHistorical turns one answer body and its HTTP status into the history lines for the
    // range: only the header, the header and the well-formed bars, or Not Found.
    EXPECT_EQ(TranslateHistorical(GetParam().body, GetParam().status, kFirstSecond, kLastSecond),
              GetParam().lines)
        << GetParam().body;
}

// The lambda makes each case's name its test name. In OneBadTimestamp the string timestamp is
// skipped and the third has no close at its index, leaving 3 January (1704240000), whose single
// close 1.5 fills open, high, low and adjusted close, with volume 0. A 400 answer gives the bare
// header, while a 404 answer gives Not Found.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChartApiOddAnswerTest,
    testing::Values(
        OddAnswer{"EmptyObject", "{}", 200, {kChartHeader}},
        OddAnswer{"EmptyArray", "[]", 200, {kChartHeader}}, OddAnswer{"Null", "null", 200, {kChartHeader}},
        OddAnswer{"NoResult", R"({"chart":{"result":[]}})", 200, {kChartHeader}},
        OddAnswer{"FieldsOfTheWrongType",
                  R"({"chart":{"result":[{"meta":"x","timestamp":"x","indicators":{}}]}})",
                  200,
                  {kChartHeader}},
        OddAnswer{
            "OneBadTimestamp",
            R"({"chart":{"result":[{"timestamp":[1704240000,"x",1704326400],"indicators":{"quote":[{"close":[1.5]}]}}]}})",
            200,
            {kChartHeader, "2024-01-03,1.50,1.50,1.50,1.50,0,1.50"}},
        OddAnswer{"TimestampOutOfRange",
                  R"({"chart":{"result":[{"timestamp":[1e300],"indicators":{"quote":[{"close":[1]}]}}]}})",
                  200,
                  {kChartHeader}},
        OddAnswer{
            "BadRequest",
            R"({"chart":{"result":null,"error":{"code":"Bad Request","description":"Data doesn't exist"}}})",
            400,
            {kChartHeader}},
        OddAnswer{"UnknownSymbol", Fixture("unknown.json"), 404, {"Not Found"}},
        OddAnswer{"NotFoundPage", "<html>404</html>", 404, {"Not Found"}}),
    [](const testing::TestParamInfo<OddAnswer>& info) { return std::string(info.param.name); });

TEST(ChartApiTranslationTest, UnreadableAnswersGiveAnError) {
    // A body that cannot be parsed at all throws HttpError even with status 200, unlike the
    // well-formed but empty answers above, which give just the header.
    EXPECT_THROW(TranslateHistorical("<html>busy</html>", 200, kFirstSecond, kLastSecond), HttpError);
    EXPECT_THROW(
        TranslateCurrency(R"({"chart":)", 200, "EURUSD", Periodicity::Daily, kFirstSecond, kLastSecond),
        HttpError);
}

// The recent quote translation throws on none of these bodies, the unparsable one included: each
// gives the N/A quote for the symbol passed in.
TEST(ChartApiTranslationTest, OddQuoteAnswersGiveAnEmptyQuote) {
    for (const std::string body :
         {"<html>", "{}", R"({"chart":{"result":[{"meta":{"regularMarketPrice":null}}]}})"})
        EXPECT_EQ(TranslateRecentQuote(body, 200, "X"),
                  (std::vector<std::string>{"\"X\",N/A,\"N/A\",N/A,N/A,N/A,N/A,N/A"}));
}

TEST(ChartApiTranslationTest, RequestsBecomeChartCalls) {
    const std::string base = "yahoo-chart+https://host/api/";
    // The symbol keeps its space and ampersand, which only the URL encodes as %20 and %26; the
    // yahoo-chart+ prefix is dropped from the URL, and 31 December 2007 ends at period2
    // 1199145600, midnight of 1 January 2008.
    const auto historical =
        ChartCallFor(base, History("BRK B&x", Query(2007, 1, 2), Query(2007, 12, 31), Periodicity::Daily), 0);
    ASSERT_TRUE(historical.has_value());
    EXPECT_EQ(historical->form, QuoteRequest::Form::Historical);
    EXPECT_EQ(historical->symbol, "BRK B&x");
    EXPECT_EQ(historical->url,
              "https://host/api/v8/finance/chart/BRK%20B%26x?period1=1167696000&period2=1199145600"
              "&interval=1d&events=div,splits");
    const auto currency = ChartCallFor(
        base, Currency("$usdjpy", Query(2007, 1, 2), Query(2007, 1, 3), Periodicity::Monthly), 0);
    ASSERT_TRUE(currency.has_value());
    EXPECT_EQ(currency->symbol, "USDJPY");
    EXPECT_EQ(currency->periodicity, Periodicity::Monthly);
    // The first 44 characters are the address up to and including the encoded =X suffix.
    EXPECT_EQ(currency->url.substr(0, 44), "https://host/api/v8/finance/chart/USDJPY%3DX");
    // Dates that are no calendar dates are not translated.
    EXPECT_FALSE(
        ChartCallFor(base, History("A", Query(2007, 14, 40), Query(2008, 1, 1), Periodicity::Daily), 0)
            .has_value());
    // A range that ends before it starts asks for nothing.
    const auto empty =
        ChartCallFor(base, History("A", Query(2007, 1, 5), Query(2007, 1, 3), Periodicity::Daily), 0);
    // The reversed range still yields a call, but with an empty URL, matching the reversed range
    // of the first test, which sent no request.
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->form, QuoteRequest::Form::Historical);
    EXPECT_TRUE(empty->url.empty());
    // Without the yahoo-chart+ prefix an address is not a chart API one.
    EXPECT_FALSE(IsChartApiUrl("http://host/table.csv"));
}

TEST_F(ChartApiTest, CallsArePacedAndPlainUrlsPassThrough) {
    // The first chart call waits nothing; the second, right after it, waits out what is left of
    // the 500 ms spacing, which the bounds allow to be shortened by the time the first call took.
    Lines(Recent("AAPL"));
    EXPECT_TRUE(sleeps_.empty());
    Lines(Recent("AAPL"));
    ASSERT_EQ(sleeps_.size(), 1u);
    EXPECT_GT(sleeps_[0], 400);
    EXPECT_LE(sleeps_[0], 501);

    // A plain base URL keeps the engine's own agent and is not paced.
    server_.SetRecentQuote("MSFT", "\"MSFT\",29.64,\"1/5/2007\",0,29.91,30.25,29.53,44607200\r\n");
    // Through the same transport a base without the prefix reaches the server as given: the answer
    // is the raw quote line, the user agent is the session name, and no wait is added.
    std::unique_ptr<HttpSession> session = chart_.OpenSession("MySession");
    std::string line;
    ASSERT_TRUE(session->OpenUrl(JoinUrl(server_.BaseUrl(), RecentQuoteRequest("MSFT")))->ReadLine(line));
    EXPECT_EQ(line, "\"MSFT\",29.64,\"1/5/2007\",0,29.91,30.25,29.53,44607200");
    EXPECT_EQ(server_.LastUserAgent(), "MySession");
    EXPECT_EQ(sleeps_.size(), 1u);

    // With a zero spacing, two chart calls in a row add no wait.
    ChartApiTransport unpaced(transport_, std::chrono::milliseconds(0),
                              [this](std::chrono::milliseconds wait) { sleeps_.push_back(wait.count()); });
    for (int i = 0; i < 2; ++i)
        OpenQuoteRequest(*unpaced.OpenSession("x"), base_, Recent("AAPL"));
    EXPECT_EQ(sleeps_.size(), 1u);

    // A chart API address takes the engine's requests only, never a path of its own.
    EXPECT_THROW(chart_.OpenSession("x")->OpenUrl(base_ + "SymbolDatabase.dta"), HttpError);
}

TEST_F(ChartApiTest, EngineDownloadsAdjustedAscendingRecordsOnTheRightDays) {
    // Split-adjusted prices from the service, rescaled by the engine for the dividend as well.
    EXPECT_EQ(engine_->DownloadHistory("AAPL", Query(2020, 8, 28), Query(2020, 9, 1), Periodicity::Daily, 2),
              3);
    EXPECT_EQ(ReadData("AAPL.csv"),
              File("\r\n28-Aug-20,124.3237,124.7479,122.9079,123.1348,187630000,123.1348"
                   "\r\n31-Aug-20,125.8711,129.2452,124.3122,127.3115,225702700,127.3115"
                   "\r\n1-Sep-20,130.9816,132.9943,128.7815,132.3826,151948100,132.3826"));
    EXPECT_TRUE(engine_->Adjustment());

    // An index without the null bar of 4 January.
    EXPECT_EQ(engine_->DownloadHistory("^GSPC", Query(2024, 1, 3), Query(2024, 1, 5), Periodicity::Daily, 2),
              2);
    EXPECT_EQ(ReadData("^GSPC.csv"), File("\r\n3-Jan-24,4725.07,4729.29,4699.71,4704.81,3950760000,4704.81"
                                          "\r\n5-Jan-24,4690.57,4721.49,4682.11,4697.24,3844370000,4697.24"));

    // Currency records keep their prices, with volume 0 and the close repeated as adjusted close.
    EXPECT_EQ(
        engine_->DownloadHistory("$EURUSD", Query(2024, 1, 2), Query(2024, 1, 5), Periodicity::Daily, 2), 4);
    EXPECT_EQ(ReadData("$EURUSD.csv"), File("\r\n2-Jan-24,1.1039,1.1043,1.094,1.1039,0,1.1039"
                                            "\r\n3-Jan-24,1.0942,1.0953,1.0893,1.0942,0,1.0942"
                                            "\r\n4-Jan-24,1.0922,1.0973,1.0918,1.0922,0,1.0922"
                                            "\r\n5-Jan-24,1.0946,1.0998,1.0879,1.0946,0,1.0946"));

    // No live bar of a day after the end.
    EXPECT_EQ(engine_->DownloadHistory("GOOG", Query(2024, 1, 4), Query(2024, 1, 5), Periodicity::Daily, 2),
              2);
    // GOOG's adjusted close equals its close, so its prices are not rescaled.
    EXPECT_EQ(ReadData("GOOG.csv"), File("\r\n4-Jan-24,139.4,139.72,136.8,137.39,25024800,137.39"
                                         "\r\n5-Jan-24,137.38,138.13,135.72,136.99,23034400,136.99"));

    // Monday to Friday of the exchange's week, though Monday's bar is on a Sunday in UTC.
    EXPECT_EQ(
        engine_->DownloadHistory("FPH.NZ", Query(2024, 1, 8), Query(2024, 1, 12), Periodicity::Daily, 2), 5);
    EXPECT_EQ(ReadData("FPH.NZ.csv"), File("\r\n8-Jan-24,22.5144,22.7110,22.3669,22.6127,412380,22.6127"
                                           "\r\n9-Jan-24,22.6127,22.9568,22.5635,22.9076,388201,22.9076"
                                           "\r\n10-Jan-24,22.908,23.006,22.632,22.711,297644,22.711"
                                           "\r\n11-Jan-24,22.6618,22.8093,22.4259,22.5635,334915,22.5635"
                                           "\r\n12-Jan-24,22.5635,22.9863,22.5144,22.9568,501276,22.9568"));

    // An unknown symbol returns -1, writes no file and shows no message.
    EXPECT_EQ(engine_->DownloadHistory("XYZQ", Query(2024, 1, 2), Query(2024, 1, 5), Periodicity::Daily, 2),
              -1);
    EXPECT_FALSE(std::filesystem::exists(data_.Path() / "XYZQ.csv"));
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(ChartApiTest, EngineAddsTheRecentQuoteOfTheChart) {
    WriteData("GOOG.csv", "\r\n5-Jan-24,137.38,138.13,135.72,136.99,23034400,136.99");
    // The bar of the clock's day, 8 January, is appended after the last stored record, and 1 is
    // the count of records added.
    EXPECT_EQ(engine_->FetchRecentQuote("GOOG"), 1);
    EXPECT_EQ(ReadData("GOOG.csv"), File("\r\n5-Jan-24,137.38,138.13,135.72,136.99,23034400,136.99"
                                         "\r\n8-Jan-24,137.16,140.55,136.95,140.51,18876021,140.51"));
    // An unknown symbol has no price; the quote page is not asked of the service.
    WriteData("XYZQ.csv", "\r\n5-Jan-24,1,1,1,1,1,1");
    // A symbol with no price adds nothing; the two requests are one chart call per recent quote.
    EXPECT_EQ(engine_->FetchRecentQuote("XYZQ"), 0);
    EXPECT_EQ(server_.Requests().size(), 2u);
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(ChartApiTest, TooManyRequestsIsRetriedAndBrokenJsonFailsTheSymbolAlone) {
    // SetTrouble makes GOOG's chart answer 429 Too Many Requests; the engine retries after a
    // single recorded pause and still gets both records, with no message shown.
    server_.SetTrouble(Request::Chart, "GOOG", Trouble{Trouble::Kind::Status, 429, "Too Many Requests", 1});
    EXPECT_EQ(engine_->DownloadHistory("GOOG", Query(2024, 1, 4), Query(2024, 1, 5), Periodicity::Daily, 2),
              2);
    EXPECT_EQ(pauses_.size(), 1u);
    EXPECT_TRUE(messages_.shown.empty());

    // An HTML page with status 200 cannot be parsed, so the symbol fails with a bad answer status
    // and no file, while Abort stays false and no message is shown: only this symbol is lost.
    server_.SetChart("BAD", "<html><body>Will be right back</body></html>");
    EXPECT_EQ(engine_->DownloadHistory("BAD", Query(2024, 1, 4), Query(2024, 1, 5), Periodicity::Daily, 2),
              0);
    EXPECT_FALSE(std::filesystem::exists(data_.Path() / "BAD.csv"));
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_TRUE(engine_->LastSymbol().failed);
    EXPECT_TRUE(engine_->LastSymbol().status.starts_with("bad answer")) << engine_->LastSymbol().status;
    EXPECT_FALSE(engine_->Abort());
}

} // namespace
} // namespace tessaly::test
