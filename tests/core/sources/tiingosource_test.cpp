// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/sourcetest.h"
#include "support/testclock.h"

namespace tessaly::test {
namespace {

// Tests the Tiingo source against the scripted server's daily prices path for MSFT. The fixture
// puts a token in settings_ before any Make, and the tests check the bars parsed from a three-row
// answer, the query each periodicity sends, that the token travels in the Authorization header and
// not in the target, and that RecentQuote asks for a window ending on a fixed clock's day. A
// parameterised suite maps each failing answer to a typed error with an exact reason whose detail
// never holds the token.
constexpr std::string_view kToken = "a1b2c3d4e5f6token";
const std::string kPricesPath = "/tiingo/daily/MSFT/prices";

// Three rows: two full trading days and a third with null prices and zero volume. The expected
// bars hold only the first two, so a row without prices gives no bar, and only adjClose of the
// adjusted fields is used.
const std::string kPrices =
    R"([{"date":"2024-03-07T00:00:00.000Z","close":409.14,"high":409.78,"low":402.24,"open":406.12,)"
    R"("volume":18718500,"adjClose":406.8912,"adjHigh":407.5277,"adjLow":400.0292,"adjOpen":403.8902,)"
    R"("adjVolume":18718500,"divCash":0.0,"splitFactor":1.0},)"
    R"({"date":"2024-03-08T00:00:00.000Z","close":406.22,"high":410.08,"low":404.1,"open":407.96,)"
    R"("volume":17971710,"adjClose":403.9872,"adjHigh":407.8256,"adjLow":401.8786,"adjOpen":405.7194,)"
    R"("adjVolume":17971710,"divCash":0.0,"splitFactor":1.0},)"
    R"({"date":"2024-03-11T00:00:00.000Z","close":null,"high":null,"low":null,"open":null,"volume":0}])";

class TiingoSourceTest : public SourceTest {
protected:
    // Set in the constructor, before any test body calls Make, so every source in this fixture
    // gets the token.
    TiingoSourceTest() { settings_.tiingoToken = std::string(kToken); }
};

TEST_F(TiingoSourceTest, PricesComeWithTheirDatePartAndTheTokenOnlyInTheHeader) {
    server_.SetReply(kPricesPath, Reply{.body = kPrices});
    const auto bars =
        Make(SourceKind::Tiingo)->History("MSFT", Day(2024, 3, 1), Day(2024, 3, 11), Periodicity::Daily);
    ASSERT_TRUE(bars) << ReasonText(bars.Error());
    // Bar fields run date, open, high, low, close, adjusted close, volume; the date keeps only the
    // day of "2024-03-07T00:00:00.000Z".
    EXPECT_EQ(bars.Value(),
              (std::vector<Bar>{{Day(2024, 3, 7), 406.12, 409.78, 402.24, 409.14, 406.8912, 18718500},
                                {Day(2024, 3, 8), 407.96, 410.08, 404.1, 406.22, 403.9872, 17971710}}));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Compared exactly, so the token is not part of the query; dates are ISO and the frequency is
    // daily.
    EXPECT_EQ(requests[0].target,
              kPricesPath + "?startDate=2024-03-01&endDate=2024-03-11&resampleFreq=daily");
    EXPECT_EQ(requests[0].headers.at("Authorization"), "Token " + std::string(kToken));
}

TEST_F(TiingoSourceTest, WeeksAndMonthsAreAskedForAsSuch) {
    // An empty list is a successful answer with no bars.
    server_.SetReply(kPricesPath, Reply{.body = "[]"});
    const auto source = Make(SourceKind::Tiingo);
    // One source serves both calls, so the server records two requests in this order.
    for (const Periodicity periodicity : {Periodicity::Weekly, Periodicity::Monthly}) {
        const auto bars = source->History("MSFT", Day(2020, 1, 1), Day(2024, 3, 11), periodicity);
        ASSERT_TRUE(bars);
        EXPECT_TRUE(bars.Value().empty());
    }
    EXPECT_EQ(Targets(), (std::vector<std::string>{
                             kPricesPath + "?startDate=2020-01-01&endDate=2024-03-11&resampleFreq=weekly",
                             kPricesPath + "?startDate=2020-01-01&endDate=2024-03-11&resampleFreq=monthly"}));
}

TEST_F(TiingoSourceTest, RecentQuoteIsTheLastBarOfTheLastTenDays) {
    // Pins today to 2024-03-11; the expected window starts ten days earlier on 2024-03-01, and the
    // quote is 2024-03-08 because the 2024-03-11 row has no prices.
    const test::ScopedClock clock(std::make_shared<test::FixedClock>(Day(2024, 3, 11)));
    server_.SetReply(kPricesPath, Reply{.body = kPrices});
    const auto quote = Make(SourceKind::Tiingo)->RecentQuote("MSFT");
    ASSERT_TRUE(quote) << ReasonText(quote.Error());
    EXPECT_EQ(quote.Value().date, Day(2024, 3, 8));
    EXPECT_EQ(Targets(), (std::vector<std::string>{
                             kPricesPath + "?startDate=2024-03-01&endDate=2024-03-11&resampleFreq=daily"}));
}

TEST_F(TiingoSourceTest, WithoutATokenNothingIsSent) {
    // Clears the token the fixture constructor set, before Make reads settings_.
    settings_.tiingoToken.clear();
    const auto bars =
        Make(SourceKind::Tiingo)->History("MSFT", Day(2024, 3, 1), Day(2024, 3, 11), Periodicity::Daily);
    ASSERT_FALSE(bars);
    EXPECT_EQ(ReasonText(bars.Error()), "network: no Tiingo token in the settings");
    // The source fails before any request, so the server records nothing.
    EXPECT_TRUE(server_.Requests().empty());
}

// No reply is scripted; the test holds only that a currency pair gives NotFound.
TEST_F(TiingoSourceTest, CurrencyPairsAreNotFound) {
    const auto bars =
        Make(SourceKind::Tiingo)->Pair("EURUSD", Day(2024, 3, 1), Day(2024, 3, 11), Periodicity::Daily);
    ASSERT_FALSE(bars);
    EXPECT_EQ(bars.Error().kind, SourceErrorKind::NotFound);
}

struct TiingoErrorCase {
    const char* name;
    Reply reply;
    SourceErrorKind kind;
    std::string reason;
    std::optional<std::chrono::seconds> retryAfter{};
};

void PrintTo(const TiingoErrorCase& error, std::ostream* out) {
    *out << error.name;
}

class TiingoErrorTest : public TiingoSourceTest, public ::testing::WithParamInterface<TiingoErrorCase> {};

// Every failing answer must give exactly its reason text and retry delay, and the token must not
// appear in the error's detail.
TEST_P(TiingoErrorTest, ErrorIsTypedAndNeverCarriesTheToken) {
    server_.SetReply(kPricesPath, GetParam().reply);
    const auto bars =
        Make(SourceKind::Tiingo)->History("MSFT", Day(2024, 3, 1), Day(2024, 3, 11), Periodicity::Daily);
    ASSERT_FALSE(bars);
    EXPECT_EQ(bars.Error().kind, GetParam().kind);
    // Exact equality here, unlike the chart cases, which only check the start of the reason.
    EXPECT_EQ(ReasonText(bars.Error()), GetParam().reason);
    EXPECT_EQ(bars.Error().retryAfter, GetParam().retryAfter);
    EXPECT_EQ(bars.Error().detail.find(kToken), std::string::npos);
}

// Sent once with 404 and once with 200, so the detail text alone must mark an unknown ticker.
const std::string kNotFound = R"({"detail":"Error: Ticker 'MSFT' not found"})";

// A detail object that is not the not-found text gives BadAnswer, while 401 is a Network error
// naming the refused token. CutArray sends the first 150 characters of kPrices, which stop inside
// the first row, so the text fails to parse rather than giving a short list.
INSTANTIATE_TEST_SUITE_P(
    Answers, TiingoErrorTest,
    ::testing::Values(
        TiingoErrorCase{"NotFound", Reply{.status = 404, .body = kNotFound}, SourceErrorKind::NotFound,
                        "not found"},
        TiingoErrorCase{"NotFoundWithStatus200", Reply{.body = kNotFound}, SourceErrorKind::NotFound,
                        "not found"},
        TiingoErrorCase{"BadToken", Reply{.status = 401, .body = R"({"detail":"Invalid token."})"},
                        SourceErrorKind::Network, "network: Tiingo refused the token (HTTP 401)"},
        TiingoErrorCase{"RateLimited", Reply{.status = 429, .body = "", .headers = {{"Retry-After", "30"}}},
                        SourceErrorKind::RateLimited, "rate limited", std::chrono::seconds(30)},
        TiingoErrorCase{"HtmlPage", Reply{.body = "<html><body>Maintenance</body></html>"},
                        SourceErrorKind::BadAnswer, "bad answer: the answer is not JSON"},
        TiingoErrorCase{"OtherObject", Reply{.body = R"({"detail":"Something else."})"},
                        SourceErrorKind::BadAnswer, "bad answer: the answer is not a list of prices"},
        TiingoErrorCase{"CutArray", Reply{.body = kPrices.substr(0, 150)}, SourceErrorKind::BadAnswer,
                        "bad answer: the answer is not JSON"},
        TiingoErrorCase{"RowWithoutDate", Reply{.body = R"([{"close":1.5,"high":1.5,"low":1.5,"open":1.5}])"},
                        SourceErrorKind::BadAnswer, "bad answer: a price has no date"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test
