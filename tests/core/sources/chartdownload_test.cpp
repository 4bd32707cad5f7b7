// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/enginefakes.h"

#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"
#include "support/fakequoteserver.h"

#include <fstream>
#include <sstream>

namespace tessaly::test {
namespace {

// Reads a whole chart fixture in binary mode so the JSON is served unchanged.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TESSALY_CHART_FIXTURES) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The engine over the chart source over libcurl, the service on the fake server.
class ChartDownloadTest : public ::testing::Test {
protected:
    using Trouble = FakeQuoteServer::Trouble;
    using Request = FakeQuoteServer::Request;

    // The server must be running before its base URL is read; symbols not given a fixture here,
    // such as XYZQ, are answered as unknown.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        for (const char* symbol : {"AAPL", "^GSPC", "EURUSD=X", "GOOG", "FPH.NZ"})
            server_.SetChart(symbol, Fixture(std::string(symbol) + ".json"));
        // The yahoo-chart+ prefix marks the address as a chart API base, and the zero interval
        // keeps the source from spacing requests.
        const std::string base = "yahoo-chart+" + server_.BaseUrl();
        Endpoints endpoints{base, base, base, ""};
        endpoints.minRequestIntervalMs = 0;
        source_ = MakeQuoteSource(SourceKind::Chart, endpoints, SourceSettings{}, transport_);
        // This Downloader takes no message boxes; trouble that stops the run is read back through
        // FatalError instead.
        engine_ = std::make_unique<Downloader>(*source_, folders_);
        // Retry pauses are recorded instead of slept, so the 429 test can count them.
        engine_->SetRetryPause([this](std::chrono::milliseconds pause) { pauses_.push_back(pause.count()); });
    }

    std::string ReadData(std::string_view name) const { return data_.Read(name); }
    void WriteData(std::string_view name, std::string_view records) const {
        // Prepends kHeader so the file looks like one the engine wrote before a recent quote is
        // appended.
        data_.Write(name, std::string(kHeader) + std::string(records));
    }

    // The clock stands on 8 January 2024, the day of the GOOG fixture's live bar.
    std::shared_ptr<test::FixedClock> clock_ =
        std::make_shared<test::FixedClock>(std::chrono::year{2024} / 1 / 8, 1000);
    test::ScopedClock scopedClock_{clock_};
    FakeQuoteServer server_;
    TempFolder data_;
    TempFolder program_;
    FixedFolders folders_{data_.Path(), program_.Path()};
    CurlTransport transport_{
        CurlLimits{std::chrono::milliseconds(2000), std::chrono::seconds(5), std::chrono::milliseconds(300)}};
    std::vector<long long> pauses_;
    std::unique_ptr<QuoteSource> source_;
    std::unique_ptr<Downloader> engine_;
};

TEST_F(ChartDownloadTest, EngineDownloadsAdjustedAscendingRecordsOnTheRightDays) {
    // Split-adjusted prices from the service, rescaled by the engine for the dividend as well.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("AAPL", Query(2020, 8, 28), Query(2020, 9, 1),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              3);
    EXPECT_EQ(ReadData("AAPL.csv"),
              File("\r\n28-Aug-20,124.3237,124.7479,122.9079,123.1348,187630000,123.1348"
                   "\r\n31-Aug-20,125.8711,129.2452,124.3122,127.3115,225702700,127.3115"
                   "\r\n1-Sep-20,130.9816,132.9943,128.7815,132.3826,151948100,132.3826"));
    EXPECT_TRUE(engine_->Adjustment());

    // An index without the null bar of 4 January.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("^GSPC", Query(2024, 1, 3), Query(2024, 1, 5),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              2);
    EXPECT_EQ(ReadData("^GSPC.csv"), File("\r\n3-Jan-24,4725.07,4729.29,4699.71,4704.81,3950760000,4704.81"
                                          "\r\n5-Jan-24,4690.57,4721.49,4682.11,4697.24,3844370000,4697.24"));

    // Currency records keep their prices, with volume 0 and the close repeated as adjusted close.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("$EURUSD", Query(2024, 1, 2), Query(2024, 1, 5),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              4);
    EXPECT_EQ(ReadData("$EURUSD.csv"), File("\r\n2-Jan-24,1.1039,1.1043,1.094,1.1039,0,1.1039"
                                            "\r\n3-Jan-24,1.0942,1.0953,1.0893,1.0942,0,1.0942"
                                            "\r\n4-Jan-24,1.0922,1.0973,1.0918,1.0922,0,1.0922"
                                            "\r\n5-Jan-24,1.0946,1.0998,1.0879,1.0946,0,1.0946"));

    // No live bar of a day after the end.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("GOOG", Query(2024, 1, 4), Query(2024, 1, 5),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              2);
    // GOOG's adjusted close equals its close, so its prices are not rescaled.
    EXPECT_EQ(ReadData("GOOG.csv"), File("\r\n4-Jan-24,139.4,139.72,136.8,137.39,25024800,137.39"
                                         "\r\n5-Jan-24,137.38,138.13,135.72,136.99,23034400,136.99"));

    // Monday to Friday of the exchange's week, though Monday's bar is on a Sunday in UTC.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("FPH.NZ", Query(2024, 1, 8), Query(2024, 1, 12),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              5);
    EXPECT_EQ(ReadData("FPH.NZ.csv"), File("\r\n8-Jan-24,22.5144,22.7110,22.3669,22.6127,412380,22.6127"
                                           "\r\n9-Jan-24,22.6127,22.9568,22.5635,22.9076,388201,22.9076"
                                           "\r\n10-Jan-24,22.908,23.006,22.632,22.711,297644,22.711"
                                           "\r\n11-Jan-24,22.6618,22.8093,22.4259,22.5635,334915,22.5635"
                                           "\r\n12-Jan-24,22.5635,22.9863,22.5144,22.9568,501276,22.9568"));

    // An unknown symbol gives -1 and no file, and is no fatal error for the run.
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("XYZQ", Query(2024, 1, 2), Query(2024, 1, 5),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              -1);
    EXPECT_FALSE(std::filesystem::exists(data_.Path() / "XYZQ.csv"));
    EXPECT_TRUE(engine_->FatalError().empty());
}

TEST_F(ChartDownloadTest, EngineAddsTheRecentQuoteOfTheChart) {
    WriteData("GOOG.csv", "\r\n5-Jan-24,137.38,138.13,135.72,136.99,23034400,136.99");
    // records counts the records appended: the 8 January bar after the stored 5 January one.
    EXPECT_EQ(engine_->FetchRecentQuote("GOOG").records, 1);
    EXPECT_EQ(ReadData("GOOG.csv"), File("\r\n5-Jan-24,137.38,138.13,135.72,136.99,23034400,136.99"
                                         "\r\n8-Jan-24,137.16,140.55,136.95,140.51,18876021,140.51"));
    // An unknown symbol has no price; the quote page is not asked of the service.
    WriteData("XYZQ.csv", "\r\n5-Jan-24,1,1,1,1,1,1");
    // A symbol with no price appends nothing; the two requests are one chart call per recent
    // quote.
    EXPECT_EQ(engine_->FetchRecentQuote("XYZQ").records, 0);
    EXPECT_EQ(server_.Requests().size(), 2u);
    EXPECT_TRUE(engine_->FatalError().empty());
}

TEST_F(ChartDownloadTest, TooManyRequestsIsRetriedAndBrokenJsonFailsTheSymbolAlone) {
    // SetTrouble makes GOOG's chart answer 429; the engine retries after a single recorded pause
    // and still writes both records.
    server_.SetTrouble(Request::Chart, "GOOG", Trouble{Trouble::Kind::Status, 429, "Too Many Requests", 1});
    EXPECT_EQ(ReportCount(engine_->DownloadHistory("GOOG", Query(2024, 1, 4), Query(2024, 1, 5),
                                                   Periodicity::Daily, WriteMode::NewFile)),
              2);
    EXPECT_EQ(pauses_.size(), 1u);
    EXPECT_TRUE(engine_->FatalError().empty());

    server_.SetChart("BAD", "<html><body>Will be right back</body></html>");
    // An HTML page with status 200 cannot be parsed; the outcome is Failed with a bad answer
    // status and no file, while FatalError stays empty and Abort false, so only this symbol is
    // lost.
    const SymbolOutcome outcome = engine_->DownloadHistory("BAD", Query(2024, 1, 4), Query(2024, 1, 5),
                                                           Periodicity::Daily, WriteMode::NewFile);
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    EXPECT_FALSE(std::filesystem::exists(data_.Path() / "BAD.csv"));
    EXPECT_TRUE(engine_->FatalError().empty());
    EXPECT_TRUE(StatusText(outcome).starts_with("bad answer")) << StatusText(outcome);
    EXPECT_FALSE(engine_->Abort());
}

} // namespace
} // namespace tessaly::test
