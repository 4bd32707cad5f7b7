// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/curlsession.h"
#include "core/sources/endpointtest.h"
#include "sources/sourcetest.h"
#include "support/fakequoteserver.h"
#include "support/testclock.h"

namespace tessaly::test {
namespace {

// One press of a Test button and the line it shows.
struct ButtonCase {
    // Name of the case, used both as the generated test name and as the printed parameter.
    const char* name;
    bool chart; // the address carries the chart prefix
    EndpointKind kind;
    const char* symbol;
    // The exact one-line text that TestEndpoint must return for this press, compared whole.
    std::string line;
};

// GoogleTest finds this overload by name when it prints a failing parameter; printing only the
// name keeps the message short instead of dumping the expected line again.
void PrintTo(const ButtonCase& press, std::ostream* out) {
    *out << press.name;
}

// The Test buttons' question to the fake service on the Monday 8 January 2024, over libcurl.
class EndpointTestTest : public ::testing::TestWithParam<ButtonCase> {
protected:
    // ASSERT_TRUE ends the test at once if the fake service cannot start, so no case runs against
    // a dead address. The OLD series has a single bar from June 2023, well before the fixed day,
    // so a history press on it yields the no-bars line, while XYZQ is given no data at all and
    // comes back as not found.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        server_.SetHistory("MSFT", {"2024-01-02,370.0,376.0,366.5,370.87,25258600,369.10",
                                    "2024-01-03,369.0,373.26,368.51,370.6,23083500,368.83",
                                    "2024-01-05,368.97,372.06,366.5,367.75,20987000,366.0"});
        server_.SetHistory("OLD", {"2023-06-01,1.0,1.0,1.0,1.0,100,1.0"});
        // The recent-quote row carries the price 374.69 and the date 1/8/2024 that the CsvQuote
        // line shows as "Quote of 2024-01-08, last price 374.69".
        server_.SetRecentQuote("MSFT", "\"MSFT\",374.69,\"1/8/2024\",6.94,369.3,375.2,369.01,23134000\r\n");
        server_.SetCurrency("EURUSD", {"EURUSD,D,20240102,000000,1.1039,1.1043,1.094,1.0942,0",
                                       "EURUSD,D,20240103,000000,1.0942,1.0953,1.0893,1.0922,0"});
        // Chart answers come from stored JSON fixtures; the ChartCurrency case asks for "$eurusd"
        // and is answered from the EURUSD=X fixture.
        for (const char* symbol : {"GOOG", "EURUSD=X"})
            server_.SetChart(symbol, ReadFixture(std::filesystem::path(TESSALY_CHART_FIXTURES) /
                                                 (std::string(symbol) + ".json")));
    }

    // Putting "yahoo-chart+" in front of the fake server's base address makes TestEndpoint read
    // the chart API form; without it the CSV form is used against the same server.
    std::string Press(bool chart, EndpointKind kind, std::string_view symbol) {
        const std::string base = (chart ? "yahoo-chart+" : "") + server_.BaseUrl();
        return TestEndpoint(transport_, kind, base, symbol);
    }

    // Members are built in declaration order, so the clock is fixed to Monday 8 January 2024
    // before the server and transport exist; the "last ten days" window and the quote date are
    // measured from it.
    test::ScopedClock clock_{std::make_shared<test::FixedClock>(std::chrono::year{2024} / 1 / 8, 1704736800)};
    FakeQuoteServer server_;
    CurlTransport transport_;
};

TEST_P(EndpointTestTest, TellsWhatTheSourceGaveInOneLine) {
    // The whole returned line is compared, so counts, first and last dates and the last close must
    // all match.
    EXPECT_EQ(Press(GetParam().chart, GetParam().kind, GetParam().symbol), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, EndpointTestTest,
    testing::Values(
        ButtonCase{"CsvHistory", false, EndpointKind::Historical, "MSFT",
                   "3 bars from 2024-01-02 to 2024-01-05, last close 367.75"},
        ButtonCase{"CsvQuote", false, EndpointKind::Quote, "MSFT", "Quote of 2024-01-08, last price 374.69"},
        ButtonCase{"CsvCurrency", false, EndpointKind::Currency, "$EURUSD",
                   "2 bars from 2024-01-02 to 2024-01-03, last close 1.0922"},
        ButtonCase{"CsvNoBarsInTheRange", false, EndpointKind::Historical, "OLD",
                   "No bars in the last ten days"},
        ButtonCase{"CsvUnknownSymbol", false, EndpointKind::Historical, "XYZQ", "not found"},
        ButtonCase{"ChartHistory", true, EndpointKind::Historical, "GOOG",
                   "4 bars from 2024-01-03 to 2024-01-08, last close 140.51"},
        ButtonCase{"ChartQuote", true, EndpointKind::Quote, "GOOG", "Quote of 2024-01-08, last price 140.51"},
        ButtonCase{"ChartCurrency", true, EndpointKind::Currency, "$eurusd",
                   "5 bars from 2024-01-01 to 2024-01-05, last close 1.0946"},
        ButtonCase{"ChartUnknownSymbol", true, EndpointKind::Quote, "XYZQ", "not found"}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// An empty base address ends the press before any request, with a line naming the CurrencyHost
// setting. After the server stops, both address forms must report a line starting with "network:
// ".
TEST_F(EndpointTestTest, NamesTheMissingSettingOrTheNetworkTrouble) {
    EXPECT_EQ(TestEndpoint(transport_, EndpointKind::Currency, "", "$EURUSD"),
              "No server is configured for this request (Endpoints/CurrencyHost in the settings).");
    // Confirms that the missing setting is caught before anything reaches the server.
    EXPECT_TRUE(server_.Requests().empty());
    server_.Stop();
    for (const bool chart : {false, true}) {
        const std::string line = Press(chart, EndpointKind::Historical, "MSFT");
        EXPECT_TRUE(line.starts_with("network: ")) << line;
    }
}

} // namespace
} // namespace tessaly::test
