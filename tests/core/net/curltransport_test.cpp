// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/curlsession.h"
#include "support/scriptedhttpserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test {
namespace {

using Reply = ScriptedHttpServer::Reply;

// Fixture for the curl transport tests. Each test gets a scripted local server that has already
// started, plus one session opened with the user agent "TestAgent", which the first test expects
// to arrive as the User-Agent header.
class CurlTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT_TRUE inside SetUp stops the test before its body runs when the server cannot
        // start, so no test talks to a server that is absent.
        ASSERT_TRUE(server_.Start());
        session_ = transport_.OpenSession("TestAgent");
    }

    // Builds a request for a path on the scripted server. BaseUrl ends in a slash, so the path's
    // leading slash is dropped: "/a" becomes BaseUrl() + "a", never a URL with "//".
    HttpRequest Request(const std::string& path) const {
        return HttpRequest{.url = server_.BaseUrl() + path.substr(1)};
    }

    // Members are destroyed in reverse order of declaration, so the session and transport go
    // before the server they talk to.
    ScriptedHttpServer server_;
    CurlTransport transport_;
    std::unique_ptr<HttpSession> session_;
};

TEST_F(CurlTransportTest, HeadersGoOutAndComeBack) {
    // A 429 with a body and one header shows that a non-2xx status still comes back as an answer
    // here, not as an HttpError.
    server_.SetReply("/a", Reply{.status = 429, .body = "slow down", .headers = {{"Retry-After", "2"}}});
    HttpRequest request = Request("/a");
    request.headers = {{"Authorization", "Token secret"}};
    const auto answer = session_->Open(request);
    EXPECT_EQ(answer->Status(), 429);
    // Header lookup ignores case: the server sent "Retry-After" and the lowercase name finds it. A
    // header that was never sent gives nullopt, not an empty string.
    EXPECT_EQ(answer->Header("retry-after"), "2");
    EXPECT_EQ(answer->Header("X-Missing"), std::nullopt);
    EXPECT_EQ(answer->ReadBody(), "slow down");
    // The server records every request it takes. The check for exactly one means the 429 was not
    // retried behind the caller's back.
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].headers.at("Authorization"), "Token secret");
    EXPECT_EQ(server_.Requests()[0].headers.at("User-Agent"), "TestAgent");
}

TEST_F(CurlTransportTest, BodyComesExactlyAsSentAfterTheLinesReadBeforeIt) {
    server_.SetReply("/b", Reply{.body = "first\r\nsecond\nno line break"});
    const auto answer = session_->Open(Request("/b"));
    std::string line;
    // ReadLine drops the line end whether it is "\r\n" or "\n". ReadBody then returns everything
    // not yet read, with its "\n" left in place. Once the body is used up, ReadLine reports false.
    ASSERT_TRUE(answer->ReadLine(line));
    EXPECT_EQ(line, "first");
    EXPECT_EQ(answer->ReadBody(), "second\nno line break");
    EXPECT_FALSE(answer->ReadLine(line));
}

// A transfer that ends without its whole answer, and what the error says of it.
struct FailureCase {
    // Test name, also printed by PrintTo and used as the instance name.
    const char* name;
    Reply reply;
    // Zero where a case sets no time limit; only the TimeLimit case gives one.
    std::chrono::milliseconds timeLimit{0};
    // Zero where a case sets no size limit; the two TooLarge cases give one.
    std::size_t maxBodyBytes = 0;
    // When true, the request's cancel callback answers true from the start.
    bool cancelled = false;
    // The failure the thrown HttpError must report, with the exact Detail text below it.
    HttpFailure failure;
    std::string detail;
    HttpErrorKind kind; // what the old callers are told
};

// Lets gtest print a failing case by its name rather than as the bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class CurlFailureTest : public CurlTransportTest, public ::testing::WithParamInterface<FailureCase> {};

// Open must throw. If it returns, FAIL() inside the try marks the test failed, so a transfer taken
// as complete never passes.
TEST_P(CurlFailureTest, TransferEndsWithTheFailureNamed) {
    const FailureCase& failure = GetParam();
    server_.SetReply("/c", failure.reply);
    HttpRequest request = Request("/c");
    request.timeLimit = failure.timeLimit;
    request.maxBodyBytes = failure.maxBodyBytes;
    if (failure.cancelled)
        request.cancelled = [] { return true; };
    try {
        session_->Open(request);
        FAIL() << "the transfer was taken as complete";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.Failure(), failure.failure);
        EXPECT_EQ(error.Detail(), failure.detail);
        EXPECT_EQ(error.Kind(), failure.kind);
    }
}

// Each case names a failure, its detail text and the older error kind it maps to. The limit is
// written in bytes (1000 → "1000 bytes") or in MB when it is a whole mebibyte (1U << 20U = 1048576
// → "1 MB"). That body is 10 bytes over the limit.
INSTANTIATE_TEST_SUITE_P(
    Failures, CurlFailureTest,
    ::testing::Values(
        FailureCase{.name = "Cut",
                    .reply = Reply{.body = std::string(2000, 'x'), .delivery = Reply::Delivery::Cut},
                    .failure = HttpFailure::Partial,
                    .detail = "the answer was cut off",
                    .kind = HttpErrorKind::ConnectionReset},
        FailureCase{.name = "TooLarge",
                    .reply = Reply{.body = std::string(5000, 'x')},
                    .maxBodyBytes = 1000,
                    .failure = HttpFailure::TooLarge,
                    .detail = "the answer is larger than the limit of 1000 bytes",
                    .kind = HttpErrorKind::InvalidAnswer},
        FailureCase{.name = "TooLargeInMegabytes",
                    .reply = Reply{.body = std::string((1U << 20U) + 10, 'x')},
                    .maxBodyBytes = 1U << 20U,
                    .failure = HttpFailure::TooLarge,
                    .detail = "the answer is larger than the limit of 1 MB",
                    .kind = HttpErrorKind::InvalidAnswer},
        // The server sends half the answer and then stalls until the test ends.
        FailureCase{.name = "TimeLimit",
                    .reply = Reply{.body = std::string(200, 'x'), .delivery = Reply::Delivery::Stall},
                    .timeLimit = std::chrono::milliseconds(300),
                    .failure = HttpFailure::TimeLimit,
                    .detail = "no complete answer within the time limit of 300 ms",
                    .kind = HttpErrorKind::TimedOut},
        FailureCase{.name = "Cancelled",
                    .reply = Reply{.body = std::string(200, 'x'), .delivery = Reply::Delivery::Stall},
                    .cancelled = true,
                    .failure = HttpFailure::Cancelled,
                    .detail = "cancelled",
                    .kind = HttpErrorKind::Other}),
    [](const auto& info) { return std::string(info.param.name); });

// A transport built with its own limit of 1000 bytes refuses a 5000-byte answer even though the
// request allows 1 MiB. The smaller of the two limits applies, and the detail names 1000.
TEST_F(CurlTransportTest, TransportsLimitHoldsWhereItIsTheTighter) {
    server_.SetReply("/e", Reply{.body = std::string(5000, 'x')});
    CurlTransport tight(CurlLimits{.maxBodyBytes = 1000});
    HttpRequest request = Request("/e");
    request.maxBodyBytes = 1U << 20U;
    try {
        // This builds its own transport and session, so the fixture's session_ with no transport
        // limit plays no part here.
        tight.OpenSession("TestAgent")->Open(request);
        FAIL() << "the answer went beyond the transport's limit";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.Detail(), "the answer is larger than the limit of 1000 bytes");
    }
}

TEST_F(CurlTransportTest, NoServerIsAConnectFailureNamingTheHost) {
    // The URL is taken before Stop, while BaseUrl still names the server's address; after Stop
    // nothing listens on that port.
    const std::string url = server_.BaseUrl() + "d";
    server_.Stop();
    try {
        session_->Open(HttpRequest{.url = url});
        FAIL() << "a closed port answered";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.Failure(), HttpFailure::Connect);
        EXPECT_EQ(error.Detail(), "could not connect to 127.0.0.1");
        EXPECT_EQ(error.Kind(), HttpErrorKind::ConnectionRefused);
        EXPECT_TRUE(
            std::string(error.what()).starts_with("The connection with the server could not be established"));
        const std::string server = url.substr(7, url.find('/', 7) - 7); // after "http://"
        EXPECT_EQ(error.Unreachable(), (UnreachableServer{server, "connection refused"}));
    }
}

// With Drip delivery the body arrives in several pieces. A receive callback takes each piece, so
// the answer's own body stays empty. The progress callback must never go backwards and must end at
// the full size, both as the received count and as the announced total.
TEST_F(CurlTransportTest, ReceiverTakesTheBodyPieceByPieceAsItTrickles) {
    const std::string body = "Lines=3\nfirst line\nsecond line\nthird line\n";
    server_.SetReply("/drip", Reply{.body = body, .delivery = Reply::Delivery::Drip});
    std::vector<std::string> pieces;
    std::int64_t received = 0;
    std::int64_t announced = 0;
    HttpRequest request = Request("/drip");
    request.receive = [&pieces](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    };
    request.progress = [&](std::int64_t now, std::int64_t total) {
        // Checks that the received count never decreases between calls; received then keeps the
        // latest value.
        EXPECT_GE(now, received);
        received = now;
        // The total may be announced as 0 before the length is known, so the largest value seen is
        // kept.
        announced = std::max(announced, total);
    };
    const auto answer = session_->Open(request);
    EXPECT_EQ(answer->Status(), 200);
    EXPECT_EQ(answer->ReadBody(), "");
    EXPECT_GT(pieces.size(), 1u);
    std::string whole;
    for (const std::string& piece : pieces)
        whole += piece;
    EXPECT_EQ(whole, body);
    EXPECT_EQ(announced, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(received, static_cast<std::int64_t>(body.size()));
}

// The callback counts pieces and refuses the third: ++pieces < 3 gives true for 1 and 2 and false
// for 3. Open then throws Cancelled, and pieces stays at 3, which shows no further piece was
// handed over after the refusal.
TEST_F(CurlTransportTest, ReceiverThatRefusesGivesTheTransferUpAsCancelled) {
    server_.SetReply("/drip", Reply{.body = std::string(400, 'x'), .delivery = Reply::Delivery::Drip});
    HttpRequest request = Request("/drip");
    int pieces = 0;
    request.receive = [&pieces](std::string_view) { return ++pieces < 3; };
    try {
        session_->Open(request);
        FAIL() << "the refused answer was kept";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.Failure(), HttpFailure::Cancelled);
    }
    EXPECT_EQ(pieces, 3);
}

// A server that takes the request and never answers: the cancel flag ends the wait within a second,
// although curl itself would wait for its stall limit of half a minute.
TEST_F(CurlTransportTest, CancelEndsTheWaitForASilentServerWithinASecond) {
    // Silent: the server takes the request and never sends a status line or body.
    server_.SetReply("/silent", Reply{.delivery = Reply::Delivery::Silent});
    std::optional<std::chrono::steady_clock::time_point> cancelledAt;
    HttpRequest request = Request("/silent");
    // The callback stays false until the server has recorded the request, so cancelling happens
    // during the wait for an answer and not before connecting. It notes the moment it first turns
    // true and stays true after that.
    request.cancelled = [&] {
        if (!cancelledAt && !server_.Requests().empty())
            cancelledAt = std::chrono::steady_clock::now();
        return cancelledAt.has_value();
    };
    try {
        session_->Open(request);
        FAIL() << "a silent server answered";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.Failure(), HttpFailure::Cancelled);
    }
    ASSERT_TRUE(cancelledAt);
    // Measured from the first true answer to Open's return, which shows the flag is polled during
    // the silent wait and not only when data arrives.
    EXPECT_LT(std::chrono::steady_clock::now() - *cancelledAt, std::chrono::seconds(1));
}

} // namespace
} // namespace tessaly::test
