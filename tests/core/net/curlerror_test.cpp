// SPDX-License-Identifier: GPL-3.0-or-later
// Failures that a test on 127.0.0.1 cannot bring about (an unknown host, a bad certificate), told
// from curl's codes.
#include "core/net/curlerror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

namespace tessaly {
namespace {

// One curl outcome with the failure class and detail text ErrorOf must give for it.
struct CodeCase {
    const char* name;
    CurlOutcome outcome;
    HttpFailure failure;
    std::string detail;
};

// Lets gtest print the case name instead of the struct's raw bytes when a case fails.
void PrintTo(const CodeCase& code, std::ostream* out) {
    *out << code.name;
}

class CurlErrorTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CurlErrorTest, FailureNamesWhatFailed) {
    const HttpError error = ErrorOf(GetParam().outcome);
    EXPECT_EQ(error.Failure(), GetParam().failure);
    EXPECT_EQ(error.Detail(), GetParam().detail);
}

// TimedOut and TimeLimit share a curl code and differ only in the two durations: 60000 and 30000
// ms give a stall, 60000 and 60001 give the total limit, reported as 60 s. The [::1] case shows
// the user part and port dropped from the host named in the detail.
INSTANTIATE_TEST_SUITE_P(
    Codes, CurlErrorTest,
    ::testing::Values(CodeCase{"UnknownHost",
                               {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: query1.example.com",
                                "https://query1.example.com/v8/finance/chart/MSFT"},
                               HttpFailure::ResolveHost,
                               "could not resolve host query1.example.com"},
                      CodeCase{"BadCertificate",
                               {CURLE_PEER_FAILED_VERIFICATION,
                                "SSL certificate problem: certificate has expired",
                                "https://api.example.com:8443/tiingo/daily/MSFT/prices"},
                               HttpFailure::Tls,
                               "TLS: SSL certificate problem: certificate has expired"},
                      CodeCase{"StalledBeforeTheLimit",
                               {CURLE_OPERATION_TIMEDOUT, "", "http://user@[::1]:8080/a",
                                std::chrono::milliseconds(60000), std::chrono::milliseconds(30000)},
                               HttpFailure::TimedOut,
                               "timed out waiting for [::1]"},
                      CodeCase{"TotalLimit",
                               {CURLE_OPERATION_TIMEDOUT, "", "http://127.0.0.1/",
                                std::chrono::milliseconds(60000), std::chrono::milliseconds(60001)},
                               HttpFailure::TimeLimit,
                               "no complete answer within the time limit of 60 s"},
                      CodeCase{"Reset",
                               {CURLE_RECV_ERROR, "Connection reset by peer", "http://127.0.0.1:9/"},
                               HttpFailure::Reset,
                               "the connection to 127.0.0.1 was reset"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty unreachable means the failure came after the server was reached.
struct ReachCase {
    const char* name;
    CurlOutcome outcome;
    std::optional<UnreachableServer> unreachable;
};

void PrintTo(const ReachCase& reach, std::ostream* out) {
    *out << reach.name;
}

class CurlReachTest : public ::testing::TestWithParam<ReachCase> {};

// Only a failure before any conversation with the server names it as unreachable, with its port.
TEST_P(CurlReachTest, UnreachableServerIsNamedWithItsPort) {
    EXPECT_EQ(ErrorOf(GetParam().outcome).Unreachable(), GetParam().unreachable);
}

// Without a port in the URL, the port comes from the scheme: 443 for https, 80 for http. For the
// connect failures, osErrno picks the reason. The two timeouts are told apart by curl's message,
// "Connection timed out" against "Operation timed out", and only the first makes the server
// unreachable.
INSTANTIATE_TEST_SUITE_P(
    Codes, CurlReachTest,
    ::testing::Values(
        ReachCase{"UnknownHost",
                  {CURLE_COULDNT_RESOLVE_HOST, "", "https://query1.example.com/v8/finance/chart/MSFT"},
                  UnreachableServer{"query1.example.com:443", "host not found"}},
        ReachCase{"Refused",
                  {.code = CURLE_COULDNT_CONNECT, .url = "http://127.0.0.1:9/q", .osErrno = ECONNREFUSED},
                  UnreachableServer{"127.0.0.1:9", "connection refused"}},
        ReachCase{"NoRoute",
                  {.code = CURLE_COULDNT_CONNECT, .url = "http://user@[::1]/q", .osErrno = EHOSTUNREACH},
                  UnreachableServer{"[::1]:80", "no route to host"}},
        ReachCase{"ConnectTimedOut",
                  {CURLE_OPERATION_TIMEDOUT, "Connection timed out after 10001 milliseconds",
                   "http://10.1.2.3:8080/"},
                  UnreachableServer{"10.1.2.3:8080", "timed out connecting"}},
        ReachCase{
            "StalledAnswer",
            {CURLE_OPERATION_TIMEDOUT, "Operation timed out after 30000 milliseconds", "http://10.1.2.3/"},
            std::nullopt},
        ReachCase{
            "Reset", {CURLE_RECV_ERROR, "Connection reset by peer", "http://127.0.0.1:9/"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// what() and Kind() keep the older text and kind. A connect failure with no osErrno given still
// counts as ConnectionRefused.
TEST(CurlErrorTextTest, OldCallersKeepTheirTexts) {
    const HttpError error = ErrorOf({CURLE_COULDNT_CONNECT, "Failed to connect", "http://127.0.0.1:9/"});
    EXPECT_EQ(std::string(error.what()),
              "The connection with the server could not be established (Failed to connect)");
    EXPECT_EQ(error.Kind(), HttpErrorKind::ConnectionRefused);
}

} // namespace
} // namespace tessaly
