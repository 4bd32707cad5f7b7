// SPDX-License-Identifier: GPL-3.0-or-later
// The typed errors of the chart source's answers: what a server's status, headers and body make of
// one symbol's request.
#include "sources/sourcetest.h"

namespace tessaly::test {
namespace {

// Feeds one scripted reply to the chart endpoint for MSFT and checks that both History and
// RecentQuote fail with the case's error kind, that History's reason text begins with the expected
// words, and that its retry delay matches. ErrorCase pairs a reply with the expected kind, reason
// prefix and optional Retry-After delay. PrintTo and the name generator make gtest name each case.
// A second fixture covers transport failures: no listening server, an answer over the byte limit,
// and a run cancelled while the server stalls.
struct ErrorCase {
    const char* name;
    Reply reply;
    SourceErrorKind kind;
    std::string reason; // the start of ReasonText
    // Empty by default and compared as a whole, so a case that names no delay expects the error to
    // carry none.
    std::optional<std::chrono::seconds> retryAfter{};
};

// gtest finds this overload by argument-dependent lookup and uses it in failure messages, so a
// failing case shows its name instead of a byte dump of the struct.
void PrintTo(const ErrorCase& error, std::ostream* out) {
    *out << error.name;
}

class ChartAnswerErrorTest : public SourceTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ChartAnswerErrorTest, AnswerThatIsNoChartIsATypedErrorOfTheSymbol) {
    const ErrorCase& error = GetParam();
    // Only the chart path for MSFT is scripted; both History and RecentQuote below are answered by
    // this one reply.
    server_.SetReply("/v8/finance/chart/MSFT", error.reply);
    const auto source = Make(SourceKind::Chart);
    const auto bars = source->History("MSFT", Day(2024, 1, 1), Day(2024, 1, 31), Periodicity::Daily);
    // ASSERT ends the test here if the answer was accepted, since Error() is read on the following
    // lines.
    ASSERT_FALSE(bars);
    EXPECT_EQ(bars.Error().kind, error.kind);
    // Only the start of the reason is fixed, so detail after it may vary; the full text is
    // streamed out when the check fails.
    EXPECT_TRUE(ReasonText(bars.Error()).starts_with(error.reason)) << ReasonText(bars.Error());
    EXPECT_EQ(bars.Error().retryAfter, error.retryAfter);
    // The same reply must make the quote fail with the same kind; its reason and delay are not
    // checked.
    const auto quote = source->RecentQuote("MSFT");
    ASSERT_FALSE(quote);
    EXPECT_EQ(quote.Error().kind, error.kind);
}

// An error object in an otherwise valid chart body; it is sent once with status 404 and once with
// 200, and both must give NotFound, so the body decides and not only the status.
const std::string kUnknownSymbol =
    R"({"chart":{"result":null,"error":{"code":"Not Found","description":"No data found, symbol may be delisted"}}})";

// The body alone separates BadAnswer cases: text that does not parse, "null" with no chart, or an
// empty result list. A Cut delivery gives Transient rather than a JSON error; 429 gives
// RateLimited, 5xx and 408 give Transient with different reason texts, and 403 gives Network.
// Retry-After is carried for both 429 and 503. The "Binary" body is built with an explicit length
// of 5 so its leading NUL byte is kept.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChartAnswerErrorTest,
    ::testing::Values(
        ErrorCase{"HtmlPage", Reply{.body = "<html><body>Down for maintenance</body></html>\n"},
                  SourceErrorKind::BadAnswer, "bad answer: the answer is not JSON"},
        ErrorCase{"Text", Reply{.body = "Service temporarily unavailable"}, SourceErrorKind::BadAnswer,
                  "bad answer: the answer is not JSON"},
        ErrorCase{"Binary", Reply{.body = std::string("\x00\x9f\xff\x01{", 5)}, SourceErrorKind::BadAnswer,
                  "bad answer: the answer is not JSON"},
        ErrorCase{"Null", Reply{.body = "null"}, SourceErrorKind::BadAnswer,
                  "bad answer: the answer holds no chart"},
        ErrorCase{"NoResult", Reply{.body = R"({"chart":{"result":[],"error":null}})"},
                  SourceErrorKind::BadAnswer, "bad answer: the answer holds no chart result"},
        ErrorCase{"BodyEndsMidWay", Reply{.body = R"({"chart":{"result":[{"meta":{"symbol":"MSFT"},"timest)"},
                  SourceErrorKind::BadAnswer, "bad answer: the answer is not JSON"},
        ErrorCase{"TransferCut",
                  Reply{.body = std::string(400, ' ') + "{}", .delivery = Reply::Delivery::Cut},
                  SourceErrorKind::Transient, "transient: the answer was cut off"},
        ErrorCase{"UnknownSymbol", Reply{.status = 404, .body = kUnknownSymbol}, SourceErrorKind::NotFound,
                  "not found"},
        ErrorCase{"UnknownSymbolWithStatus200", Reply{.body = kUnknownSymbol}, SourceErrorKind::NotFound,
                  "not found"},
        ErrorCase{"TooManyRequests",
                  Reply{.status = 429, .body = "Too Many Requests", .headers = {{"Retry-After", "2"}}},
                  SourceErrorKind::RateLimited, "rate limited", std::chrono::seconds(2)},
        ErrorCase{"TooManyRequestsWithoutRetryAfter", Reply{.status = 429, .body = "Too Many Requests"},
                  SourceErrorKind::RateLimited, "rate limited"},
        ErrorCase{"ServiceUnavailable",
                  Reply{.status = 503, .body = "<html>busy</html>", .headers = {{"Retry-After", "7"}}},
                  SourceErrorKind::Transient, "server error 503", std::chrono::seconds(7)},
        ErrorCase{"InternalError", Reply{.status = 500, .body = ""}, SourceErrorKind::Transient,
                  "server error 500"},
        ErrorCase{"RequestTimeout", Reply{.status = 408, .body = ""}, SourceErrorKind::Transient,
                  "transient: HTTP status 408"},
        ErrorCase{"Forbidden", Reply{.status = 403, .body = "Forbidden"}, SourceErrorKind::Network,
                  "network: access refused (HTTP 403)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the plain SourceTest fixture; each test changes the server, settings_ or cancelled_ before
// calling Make.
class SourceTransportTest : public SourceTest {};

TEST_F(SourceTransportTest, NoServerListeningIsANetworkErrorNamingTheHost) {
    server_.Stop();
    for (const SourceKind kind : {SourceKind::Chart, SourceKind::Csv}) {
        const auto bars = Make(kind)->History("MSFT", Day(2024, 1, 1), Day(2024, 1, 31), Periodicity::Daily);
        ASSERT_FALSE(bars);
        EXPECT_EQ(bars.Error().kind, SourceErrorKind::Network);
        EXPECT_EQ(ReasonText(bars.Error()), "network: could not connect to 127.0.0.1");
    }
}

TEST_F(SourceTransportTest, AnswerBeyondTheSizeLimitIsTheSymbolsBadAnswer) {
    // Set before Make, which hands settings_ to the factory; the 5000-byte body is five times the
    // 1000-byte limit.
    settings_.maxAnswerBytes = 1000;
    server_.SetReply("/v8/finance/chart/BIG", Reply{.body = std::string(5000, ' ')});
    const auto bars =
        Make(SourceKind::Chart)->History("BIG", Day(2024, 1, 1), Day(2024, 1, 31), Periodicity::Daily);
    ASSERT_FALSE(bars);
    EXPECT_EQ(ReasonText(bars.Error()), "bad answer: the answer is larger than the limit of 1000 bytes");
}

TEST_F(SourceTransportTest, StoppedRunGivesTheRequestUpAsCancelled) {
    // Set before the call so the cancelled hook built in Make returns true; the stalled reply
    // means the result cannot come from a finished answer.
    cancelled_ = true;
    server_.SetReply("/v8/finance/chart/SLOW",
                     Reply{.body = std::string(400, ' '), .delivery = Reply::Delivery::Stall});
    const auto bars =
        Make(SourceKind::Chart)->History("SLOW", Day(2024, 1, 1), Day(2024, 1, 31), Periodicity::Daily);
    ASSERT_FALSE(bars);
    EXPECT_EQ(bars.Error().kind, SourceErrorKind::Cancelled);
    EXPECT_EQ(ReasonText(bars.Error()), "cancelled");
}

} // namespace
} // namespace tessaly::test
