// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "core/engine/downloader.h"
#include "core/net/httpsession.h"
#include "core/sources/endpoints.h"
#include "core/sources/quoterequests.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Builds a civil date from plain numbers so the request cases read as calendar days.
constexpr std::chrono::year_month_day Day(int year, unsigned month, unsigned day) {
    return std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day);
}

// Months are written zero-based with two digits and days with two digits, so Day(2006, 12, 31)
// gives a=11&b=31&c=2006. g is d, w or m by periodicity, and the keys always come in the order s,
// a to f, g, ignore.
TEST(QuoteRequestsTest, HistoricalRequestCarriesTheKeysInOrder) {
    EXPECT_EQ(HistoricalRequest("MSFT", Day(2007, 1, 2), Day(2007, 12, 31), Periodicity::Daily),
              "table.csv?s=MSFT&a=00&b=02&c=2007&d=11&e=31&f=2007&g=d&ignore=.csv");
    EXPECT_EQ(HistoricalRequest("IBM", Day(2007, 2, 28), Day(2007, 3, 1), Periodicity::Weekly),
              "table.csv?s=IBM&a=01&b=28&c=2007&d=02&e=01&f=2007&g=w&ignore=.csv");
    EXPECT_EQ(HistoricalRequest("X", Day(2006, 12, 31), Day(2007, 1, 1), Periodicity::Monthly),
              "table.csv?s=X&a=11&b=31&c=2006&d=00&e=01&f=2007&g=m&ignore=.csv");
}

// "$eurusd" loses its "$" and is upper-cased to EURUSD in both f and cn; months are zero-based
// again (mf=00, mt=11). p is 8, 9 or 10 for daily, weekly and monthly, and em comes from
// CurrencyPairKey, which returns "" for a pair it does not know, so no em key is written for
// XAUUSD.
TEST(QuoteRequestsTest, CurrencyRequestTakesDayMonthYearAndThePairKey) {
    EXPECT_EQ(CurrencyRequest("$eurusd", Day(2007, 1, 2), Day(2007, 12, 31), Periodicity::Daily),
              "FOREXQUOTE.txt?d=d&m=5&em=83&p=8&df=02&mf=00&yf=2007&dt=31&mt=11&yt=2007&f=EURUSD"
              "&e=.txt&dtf=1&tmf=1&MSOR=0&cn=EURUSD&sep=1&sep2=1&datf=1&at=0&fsp=1");
    const std::string gold =
        CurrencyRequest("$XAUUSD", Day(2007, 1, 2), Day(2007, 12, 31), Periodicity::Weekly);
    EXPECT_EQ(gold.find("&em="), std::string::npos);
    EXPECT_NE(gold.find("&m=5&p=9&df="), std::string::npos);
    EXPECT_NE(CurrencyRequest("$GBPUSD", Day(2007, 1, 2), Day(2007, 12, 31), Periodicity::Monthly)
                  .find("&em=86&p=10&"),
              std::string::npos);
    const std::pair<const char*, const char*> keys[] = {
        {"EURCHF", "&em=106"}, {"EURGBP", "&em=88"}, {"EURJPY", "&em=84"}, {"EURUSD", "&em=83"},
        {"GBPUSD", "&em=86"},  {"USDCHF", "&em=85"}, {"USDJPY", "&em=87"}, {"EURSEK", ""}};
    for (const auto& [pair, key] : keys)
        EXPECT_EQ(CurrencyPairKey(pair), key) << pair;
}

// The recent quote asks for a fixed field string; the page request encodes the "^" of an index
// symbol as %5E.
TEST(QuoteRequestsTest, RecentQuoteAndPageRequests) {
    EXPECT_EQ(RecentQuoteRequest("MSFT"), "d/quotes.csv?s=MSFT&f=sl1d1c1ohgv");
    EXPECT_EQ(QuotePageRequest("^GSPC"), "q?s=%5EGSPC");
}

// Letters, digits and "-", "_", ".", "~" are kept, and every other byte becomes %XX in upper-case
// hex; a UTF-8 "é" is encoded byte by byte.
TEST(QuoteRequestsTest, SymbolsArePercentEncoded) {
    EXPECT_EQ(PercentEncode("M&M.NS"), "M%26M.NS");
    EXPECT_EQ(PercentEncode("BRK-B_x~"), "BRK-B_x~");
    EXPECT_EQ(PercentEncode("A B+C=D?#/%"), "A%20B%2BC%3DD%3F%23%2F%25");
    EXPECT_EQ(PercentEncode("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(
        HistoricalRequest("M&M.NS", Day(2007, 1, 2), Day(2007, 12, 31), Periodicity::Daily).substr(0, 24),
        "table.csv?s=M%26M.NS&a=0");
}

// JoinUrl adds a slash only when the base lacks one, so neither form doubles it.
TEST(QuoteRequestsTest, BaseUrlsJoinWithOneSlash) {
    EXPECT_EQ(JoinUrl("http://h/", "q?s=A"), "http://h/q?s=A");
    EXPECT_EQ(JoinUrl("http://h/quotes", "q?s=A"), "http://h/quotes/q?s=A");
}

// LoadEndpoints writes the default back into the profile for every missing key and keeps values
// that are present. The maker host defaults to empty, which makes MissingMakerHostText return its
// message. A negative interval such as -5 is read as 0.
TEST(EndpointsTest, MissingValuesAreWrittenWithTheirDefaults) {
    MemoryProfile profile;
    profile.WriteString("Endpoints", "QuoteHost", "http://mine/");
    const Endpoints endpoints = LoadEndpoints(profile);
    EXPECT_EQ(endpoints.historicalHost, "yahoo-chart+https://query1.finance.yahoo.com/");
    EXPECT_EQ(endpoints.quoteHost, "http://mine/");
    EXPECT_EQ(endpoints.currencyHost, "yahoo-chart+https://query1.finance.yahoo.com/");
    EXPECT_EQ(endpoints.makerHost, "");
    EXPECT_EQ(endpoints.minRequestIntervalMs, 500);
    EXPECT_EQ(MissingMakerHostText(endpoints),
              "No update server is configured (Endpoints/MakerHost in the settings).");
    for (const char* name :
         {"HistoricalHost", "QuoteHost", "CurrencyHost", "MakerHost", "MinRequestIntervalMs"})
        EXPECT_TRUE(profile.HasValue("Endpoints", name)) << name;
    EXPECT_EQ(profile.GetString("Endpoints", "QuoteHost", ""), "http://mine/");

    profile.WriteString("Endpoints", "MakerHost", "http://maker/");
    profile.WriteInt("Endpoints", "MinRequestIntervalMs", -5);
    const Endpoints changed = LoadEndpoints(profile);
    EXPECT_EQ(MissingMakerHostText(changed), "");
    EXPECT_EQ(changed.minRequestIntervalMs, 0);
}

// A chart-prefixed, empty, non-http(s) or unparsable quote host falls back to the public quote
// site; a plain http or https host is used as it is, with a slash added when it lacks one.
TEST(EndpointsTest, WebPagesUseAPlainQuoteHostElseTheQuoteSite) {
    const struct {
        const char* quoteHost;
        const char* base;
    } cases[] = {
        {"yahoo-chart+https://query1.finance.yahoo.com/", "https://finance.yahoo.com/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"https://quotes.example", "https://quotes.example/"},
        {"", "https://finance.yahoo.com/"},
        {"ftp://quotes.example/", "https://finance.yahoo.com/"},
        {"http://bad host/", "https://finance.yahoo.com/"},
    };
    for (const auto& entry : cases) {
        Endpoints endpoints = DefaultEndpoints();
        endpoints.quoteHost = entry.quoteHost;
        EXPECT_EQ(WebPagesBase(endpoints), entry.base) << entry.quoteHost;
    }
}

// The text of any HttpError is capped at 255 characters.
TEST(HttpErrorTest, LongTextIsCutToTheLengthOfAMessage) {
    EXPECT_EQ(std::string(HttpError(HttpErrorKind::Other, std::string(400, 'x')).what()).size(), 255u);
}

// ElapsedText wraps hours within a day: 90000 s shows as 01:00:00. RemainingText scales the
// elapsed time by the items left: 60000 s for 2 of 5 leaves 3 × 30000 = 90000 s, shown as 25:00:00
// without wrapping. It gives zero when all items are done or nothing has elapsed.
TEST(DateTextsTest, ElapsedAndRemainingTimes) {
    EXPECT_EQ(Downloader::ElapsedText(3723), "01:02:03");
    EXPECT_EQ(Downloader::ElapsedText(25 * 3600), "01:00:00");
    EXPECT_EQ(Downloader::RemainingText(60000, 2, 5), "25:00:00");
    EXPECT_EQ(Downloader::RemainingText(10, 5, 5), "00:00:00");
    EXPECT_EQ(Downloader::RemainingText(0, 2, 5), "00:00:00");
}

} // namespace
} // namespace tessaly
