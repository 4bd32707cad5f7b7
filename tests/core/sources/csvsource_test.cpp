// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/csvanswer.h"
#include "core/sources/quotepageanswer.h"
#include "sources/sourcetest.h"
#include "support/fakequoteserver.h"
#include "support/testclock.h"

namespace tessaly::test {
namespace {

// The header names seven columns, with Adj Close last. The NoAdjustedClose case shows lines may
// stop after Volume.
const std::string kHeader = "Date,Open,High,Low,Close,Volume,Adj Close\n";
// Three bars listed newest first. The reader keeps this order, as the NewestFirst case expects.
const std::string kNewestFirst = kHeader + "2007-01-05,29.91,30.25,29.53,29.64,44607200,29.64\n"
                                           "2007-01-04,29.7,29.97,29.44,29.81,45774500,29.81\n"
                                           "2007-01-03,29.91,30.25,29.4,29.86,76935100,29.86\n";

struct CsvCase {
    const char* name;
    // The whole reply body served for /table.csv.
    std::string body;
    SourceErrorKind kind; // NotFound, BadAnswer, or Cancelled for an answer that reads
    // Expected ReasonText of the error. It is empty for cases that read.
    std::string reason;
    // Expected bar days of a case that reads. Left empty for HeaderOnly and Empty.
    std::vector<std::string> dates{};
};

void PrintTo(const CsvCase& shape, std::ostream* out) {
    *out << shape.name;
}

// SourceTest fixture parameterized by CsvCase for the shapes of a whole answer.
class CsvHistoryTest : public SourceTest, public ::testing::WithParamInterface<CsvCase> {};

// The answer either gives all its bars or fails with one error, never a partial list of bars.
TEST_P(CsvHistoryTest, AnswerIsTakenWholeOrNotAtAll) {
    const CsvCase& shape = GetParam();
    server_.SetReply("/table.csv", Reply{.body = shape.body});
    const auto bars =
        Make(SourceKind::Csv)->History("MSFT", Day(2007, 1, 2), Day(2007, 1, 5), Periodicity::Daily);
    // Cancelled here is only the marker kReads for an answer that should read. It is never an
    // error kind expected from the source.
    if (shape.kind == SourceErrorKind::Cancelled) {
        ASSERT_TRUE(bars) << ReasonText(bars.Error());
        EXPECT_EQ(DatesOf(bars.Value()), shape.dates);
        return;
    }
    ASSERT_FALSE(bars);
    EXPECT_EQ(bars.Error().kind, shape.kind);
    EXPECT_EQ(ReasonText(bars.Error()), shape.reason);
}

// Marks a CsvCase that should read successfully.
constexpr auto kReads = SourceErrorKind::Cancelled;

INSTANTIATE_TEST_SUITE_P(
    Shapes, CsvHistoryTest,
    ::testing::Values(
        CsvCase{"NewestFirst", kNewestFirst, kReads, "", {"2007-01-05", "2007-01-04", "2007-01-03"}},
        CsvCase{"ByteOrderMark",
                "\xEF\xBB\xBF" + kNewestFirst,
                kReads,
                "",
                {"2007-01-05", "2007-01-04", "2007-01-03"}},
        CsvCase{"CrLf",
                kHeader + "2007-01-05,29.91,30.25,29.53,29.64,44607200,29.64\r\n",
                kReads,
                "",
                {"2007-01-05"}},
        CsvCase{"HeaderOnly", kHeader, kReads, ""}, CsvCase{"Empty", "", kReads, ""},
        CsvCase{"NoAdjustedClose",
                kHeader + "2007-01-05,29.91,30.25,29.53,29.64,44607200\n",
                kReads,
                "",
                {"2007-01-05"}},
        CsvCase{"LastLineCut",
                kHeader + "2007-01-05,29.91,30.25,29.53,29.64,44607200,29.64\n2007-01-04,29.7,29.9",
                SourceErrorKind::BadAnswer, "bad answer: the last line is cut off"},
        CsvCase{"HtmlPage", "<html>\n<body>Service busy</body>\n</html>\n", SourceErrorKind::BadAnswer,
                "bad answer: line 1 is not a date and prices"},
        CsvCase{"TextLine", kNewestFirst + "Please try again later\n", SourceErrorKind::BadAnswer,
                "bad answer: line 5 is not a date and prices"},
        CsvCase{"NullPrice", kHeader + "2007-01-05,null,30.25,29.53,29.64,44607200,29.64\n",
                SourceErrorKind::BadAnswer, "bad answer: line 2 is not a date and prices"},
        CsvCase{"Binary", std::string("\x89PNG\r\n\x1a\n\x00\x00", 10) + "\n", SourceErrorKind::BadAnswer,
                "bad answer: line 1 is not a date and prices"},
        CsvCase{
            "NotFoundPage",
            "<html><head><title>404 Not Found</title></head>\n<body>The page was not found.</body></html>",
            SourceErrorKind::NotFound, "not found"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HistoryLineCase {
    // Text of one line, without its newline.
    const char* line;
    std::optional<Bar> bar; // nullopt for a line that makes the answer bad
};

// Each line of the usual shape and each of another gives the bar its fields say: a number in any
// form std::from_chars reads, a date's year folded into the century as a stored date's is (and a
// month that has no name read as December, as in a stored date); alike as the last line and with
// more lines after it, where lines of the usual shape are read many bytes at a time.
TEST(CsvHistoryLineTest, EachLineGivesTheBarOfItsFields) {
    // The 2050 line folding to 1950 is read with today pinned at 11 December 2026.
    const ScopedClock clock(std::make_shared<FixedClock>(Day(2026, 12, 11)));
    // A missing Adj Close copies the close. ".5", "5." and exponents read, so 4.46e7 gives volume
    // 44600000. A fractional or negative volume gives kNoWholeVolume. 02-30 is kept unchecked,
    // month 13 reads as December, and a one-digit day reads. Fail cases: a wrong field count, an
    // empty field, a trailing space, a lone '-', a second or mid-line CR, a trailing comma, "." or
    // "1.2.3", and the letter O in the volume.
    const std::vector<HistoryLineCase> cases = {
        {"2007-01-05,29.91,30.25,29.53,29.64,44607200,14.82",
         Bar{Day(2007, 1, 5), 29.91, 30.25, 29.53, 29.64, 14.82, 44607200}},
        {"2007-01-05,29.91,30.25,29.53,29.64,44607200",
         Bar{Day(2007, 1, 5), 29.91, 30.25, 29.53, 29.64, 29.64, 44607200}},
        {"2007-01-05,.5,5.,-0.25,0.5,0,0.5", Bar{Day(2007, 1, 5), 0.5, 5, -0.25, 0.5, 0.5, 0}},
        {"2007-01-05,2.9e1,30.25,29.53,29.64,4.46e7,29.64",
         Bar{Day(2007, 1, 5), 29, 30.25, 29.53, 29.64, 29.64, 44600000}},
        {"2007-01-05,0.1234567890123456789,1234567890123456,1,1,1,1",
         Bar{Day(2007, 1, 5), 0.1234567890123456789, 1234567890123456, 1, 1, 1, 1}},
        {"2007-01-05,1,1,1,1,44607200.5,1", Bar{Day(2007, 1, 5), 1, 1, 1, 1, 1, kNoWholeVolume}},
        {"2007-01-05,1,1,1,1,-5,1", Bar{Day(2007, 1, 5), 1, 1, 1, 1, 1, kNoWholeVolume}},
        {"2050-01-05,1,1,1,1,1,1", Bar{Day(1950, 1, 5), 1, 1, 1, 1, 1, 1}},
        {"2007-02-30,1,1,1,1,1,1", Bar{Day(2007, 2, 30), 1, 1, 1, 1, 1, 1}},
        {"2007-13-05,1,1,1,1,1,1", Bar{Day(2007, 12, 5), 1, 1, 1, 1, 1, 1}},
        {"2007-01-05,1,1,1,1,1,1,1", std::nullopt},
        {"2007-01-05,1,1,1,1", std::nullopt},
        {"2007-01-05,1,1,1,1,,1", std::nullopt},
        {"2007-01-05,1,1,1,1,1,1 ", std::nullopt},
        {"2007-01-05,1,1,1,-,1,1", std::nullopt},
        {"2007-01-05,29.91,30.25,29.53,29.64,4460720,14.82\r",
         Bar{Day(2007, 1, 5), 29.91, 30.25, 29.53, 29.64, 14.82, 4460720}},
        {"2007-01-05,12345678,1.2345,0.000001,100,0,1",
         Bar{Day(2007, 1, 5), 12345678, 1.2345, 1e-6, 100, 1, 0}},
        {"2007-01-05,29.91,30.25,29.53,29.64,4460720\r,14.82", std::nullopt},
        {"2007-01-05,29.91,30.25,29.53,29.64,4460720,14.82\r\r", std::nullopt},
        {"2007-01-05,29.91,30.25,29.53,29.64,4460720,14.82,", std::nullopt},
        {"2007-01-05,29.91,30.25,29.53,29.64,4460720,.", std::nullopt},
        {"2007-01-05,29.91,30.25,29.53,29.64,4460720,1.2.3", std::nullopt},
        {"2007-01-05,29.91,30.25,29.53,29.64,446O720,14.82", std::nullopt},
        {"2007-01-5,29.91,30.25,29.53,29.64,4460720,14.82",
         Bar{Day(2007, 1, 5), 29.91, 30.25, 29.53, 29.64, 14.82, 4460720}},
    };
    // Two good lines after the line under test. With them the answer has three bars, and the size
    // check below counts on that.
    const std::string later = "2007-01-04,29.7,29.97,29.44,29.81,45774500,29.81\n"
                              "2007-01-03,29.91,30.25,29.4,29.86,76935100,29.86\n";
    // A line of the month before it, and lines after it: alone, the line is read character by
    // character, with them many bytes at a time.
    const std::string before = "2007-01-08,29.91,30.25,29.53,29.64,44607200,29.64\n";
    // Each case is read three ways: alone, followed by later, and between before and later.
    for (const HistoryLineCase& c : cases) {
        for (const auto& [first, after] : {std::pair{std::string(), std::string()},
                                           std::pair{std::string(), later}, std::pair{before, later}}) {
            // The tested line always ends in a newline, so a cut-off last line never causes the
            // result.
            const auto bars = ReadHistoryAnswer(kHeader + first + c.line + "\n" + after);
            // A bad line fails the whole answer even with good lines around it.
            if (!c.bar) {
                EXPECT_FALSE(bars) << c.line;
                continue;
            }
            ASSERT_TRUE(bars) << c.line << ": " << ReasonText(bars.Error());
            // Index of the tested line's bar, which moves to 1 when before precedes it.
            const std::size_t at = first.empty() ? 0 : 1;
            // Bar count: 1 alone, 3 with later, 4 with before and later.
            ASSERT_EQ(bars.Value().size(), at + (after.empty() ? 1U : 3U)) << c.line;
            EXPECT_EQ(bars.Value()[at], *c.bar) << c.line;
        }
    }
    // Days that are no digits read after a line of their month as they read alone.
    for (const std::string line :
         {"2007-01-0x,1,1,1,1,1,1", "2007-01-x1,1,1,1,1,1,1", "2007-01-1,1,1,1,1,1,1"}) {
        const auto alone = ReadHistoryAnswer(kHeader + line + "\n");
        const auto after = ReadHistoryAnswer(kHeader + before + line + "\n" + later);
        ASSERT_EQ(alone.Ok(), after.Ok()) << line;
        if (alone) {
            // Index 1 because before's bar comes first.
            EXPECT_EQ(after.Value()[1], alone.Value().front()) << line;
        }
    }
}

// Plain SourceTest fixture for the single Csv cases that follow.
class CsvSourceTest : public SourceTest {};

// The week the service dates by its first trading day, 2 January, is the week of Monday 1 January.
TEST_F(CsvSourceTest, HistoryRequestIsTheServicesFormWithFullPrices) {
    server_.SetReply("/table.csv",
                     Reply{.body = kHeader + "2007-01-02,0.00042,0.00043,0.00041,0.00042,1200,0.00042\n"});
    // The weekly line dated 2007-01-02 comes back as 2007-01-01.
    const auto bars =
        Make(SourceKind::Csv)->History("MSFT", Day(2007, 1, 2), Day(2007, 1, 5), Periodicity::Weekly);
    ASSERT_TRUE(bars);
    // Prices as small as 0.00042 are kept exactly.
    EXPECT_EQ(bars.Value(),
              (std::vector<Bar>{{Day(2007, 1, 1), 0.00042, 0.00043, 0.00041, 0.00042, 0.00042, 1200}}));
    // January is sent as month 00 in a and d, the days as 02 and 05, the years in c and f, and g=w
    // asks for weekly bars.
    EXPECT_EQ(Targets(), (std::vector<std::string>{
                             "/table.csv?s=MSFT&a=00&b=02&c=2007&d=00&e=05&f=2007&g=w&ignore=.csv"}));
}

// The rows come oldest first and stay in that order. The Saturday row of 2007-01-06 is dropped,
// the adjusted close copies the close, and "$EURUSD" names the pair.
TEST_F(CsvSourceTest, CurrencyLinesComeOldestFirstWithoutSaturdays) {
    server_.SetReply("/FOREXQUOTE.txt",
                     Reply{.body = "<TICKER>,<PER>,<DTYYYYMMDD>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\r\n"
                                   "EURUSD,D,20070105,000000,1.3088,1.3105,1.2985,1.29935,0\r\n"
                                   "EURUSD,D,20070106,000000,1.29935,1.29935,1.29935,1.29935,0\r\n"
                                   "EURUSD,D,20070108,000000,1.2999,1.3045,1.2987,1.3028,0\r\n"});
    const auto bars =
        Make(SourceKind::Csv)->Pair("$EURUSD", Day(2007, 1, 4), Day(2007, 1, 8), Periodicity::Daily);
    ASSERT_TRUE(bars) << ReasonText(bars.Error());
    EXPECT_EQ(bars.Value(), (std::vector<Bar>{{Day(2007, 1, 5), 1.3088, 1.3105, 1.2985, 1.29935, 1.29935, 0},
                                              {Day(2007, 1, 8), 1.2999, 1.3045, 1.2987, 1.3028, 1.3028, 0}}));
    ASSERT_EQ(Targets().size(), 1u);
    // The start day is sent as df=04 with a zero-based month mf=00 and the year yf=2007.
    EXPECT_TRUE(Targets()[0].starts_with("/FOREXQUOTE.txt?d=d&m=5&em=83&p=8&df=04&mf=00&yf=2007"))
        << Targets()[0];
}

// A currency answer whose last line has no newline gets the same reason text as a cut history
// answer.
TEST_F(CsvSourceTest, CurrencyAnswerWithACutLineIsBad) {
    server_.SetReply("/FOREXQUOTE.txt",
                     Reply{.body = "<TICKER>,<PER>\r\nEURUSD,D,20070105,000000,1.3088,1.31"});
    const auto bars =
        Make(SourceKind::Csv)->Pair("EURUSD", Day(2007, 1, 4), Day(2007, 1, 8), Periodicity::Daily);
    ASSERT_FALSE(bars);
    EXPECT_EQ(ReasonText(bars.Error()), "bad answer: the last line is cut off");
}

TEST_F(CsvSourceTest, RecentQuoteLineIsTheDaysBar) {
    // RecentQuoteLine builds the service's one-line answer from the symbol, day, prices and
    // volume.
    server_.SetReply("/d/quotes.csv", Reply{.body = RecentQuoteLine("MSFT", std::chrono::year(2007) / 1 / 5,
                                                                    29.91, 30.25, 29.53, 29.64, 44607200)});
    const auto quote = Make(SourceKind::Csv)->RecentQuote("MSFT");
    ASSERT_TRUE(quote) << ReasonText(quote.Error());
    // The adjusted close copies the close 29.64.
    EXPECT_EQ(quote.Value(), (Bar{Day(2007, 1, 5), 29.91, 30.25, 29.53, 29.64, 29.64, 44607200}));
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/d/quotes.csv?s=MSFT&f=sl1d1c1ohgv"}));
}

TEST_F(CsvSourceTest, UnusableRecentQuoteOfAnIndexComesFromTheQuotePage) {
    // The page's "Jan 5" has no year, so the pinned clock supplies 2007.
    const test::ScopedClock clock(std::make_shared<test::FixedClock>(Day(2007, 1, 8)));
    // Every field is N/A, so the quote line has no usable price or date.
    const std::string notAvailable = "\"^GSPC\",N/A,\"N/A\",N/A,N/A,N/A,N/A,N/A\r\n";
    server_.SetReply("/d/quotes.csv", Reply{.body = notAvailable});
    server_.SetReply(
        "/q", Reply{.body = IndexQuotePage("Jan 5", 1409.71, 1418.34, 1405.75, 1418.34, "2,919,400,000")});
    const auto source = Make(SourceKind::Csv);
    // An index with an unusable line falls back to /q, with '^' sent as %5E.
    const auto index = source->RecentQuote("^GSPC");
    ASSERT_TRUE(index) << ReasonText(index.Error());
    // The page's volume text "2,919,400,000" reads as 2919400000.
    EXPECT_EQ(index.Value(), (Bar{Day(2007, 1, 5), 1418.34, 1418.34, 1405.75, 1409.71, 1409.71, 2919400000}));
    // A stock has no page with a full quote.
    const auto stock = source->RecentQuote("MSFT");
    // MSFT gets the same unusable line but no page request, and fails as BadAnswer.
    ASSERT_FALSE(stock);
    EXPECT_EQ(stock.Error().kind, SourceErrorKind::BadAnswer);
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/d/quotes.csv?s=%5EGSPC&f=sl1d1c1ohgv", "/q?s=%5EGSPC",
                                                   "/d/quotes.csv?s=MSFT&f=sl1d1c1ohgv"}));
}

// An empty answer fails outright and does not fall back to the quote page.
TEST_F(CsvSourceTest, EmptyRecentQuoteAnswerAsksForNoPage) {
    server_.SetReply("/d/quotes.csv", Reply{.body = ""});
    const auto quote = Make(SourceKind::Csv)->RecentQuote("^GSPC");
    ASSERT_FALSE(quote);
    EXPECT_EQ(Targets().size(), 1u);
}

// A date text of a recent-quote line or of a quote page, and the day it names (none: unusable).
struct DateTextCase {
    // The date as it appears in the answer, in m/d/yyyy form for a quote line or "Mon d" for a
    // page.
    std::string text;
    std::optional<std::chrono::year_month_day> day;
};

// The text is quoted so an empty string shows in the test output.
void PrintTo(const DateTextCase& date, std::ostream* out) {
    *out << '"' << date.text << '"';
}

class RecentQuoteDateTest : public ::testing::TestWithParam<DateTextCase> {};

// The text becomes the date field of a recent-quote line whose other fields are fixed. The read
// must succeed exactly when a day is expected.
TEST_P(RecentQuoteDateTest, SlashDateIsTheQuotesDay) {
    const auto quote =
        ReadRecentQuoteAnswer("\"MSFT\",29.64,\"" + GetParam().text + "\",0,29.91,30.25,29.53,44607200\r\n");
    ASSERT_EQ(quote.Ok(), GetParam().day.has_value()) << ReasonText(quote.Error());
    if (quote) {
        EXPECT_EQ(quote.Value().date, *GetParam().day);
    }
}

// The text reads as month, day, then year. Month 13 and 2/30 are rejected here, unlike the history
// line, where 02-30 was kept and month 13 became December.
INSTANTIATE_TEST_SUITE_P(Texts, RecentQuoteDateTest,
                         ::testing::Values(DateTextCase{"1/5/2007", Day(2007, 1, 5)},
                                           DateTextCase{"12/31/2026", Day(2026, 12, 31)},
                                           DateTextCase{"13/5/2007", std::nullopt},
                                           DateTextCase{"2/30/2007", std::nullopt},
                                           DateTextCase{"N/A", std::nullopt}));

class QuotePageDateTest : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(QuotePageDateTest, MonthAndDayNameADayOfTheGivenYear) {
    // The year is passed in explicitly instead of being taken from the clock.
    const auto quote = ReadIndexQuotePage(
        IndexQuotePage(GetParam().text, 1409.71, 1418.34, 1405.75, 1418.34, "2,919,400,000"),
        std::chrono::year{2026});
    ASSERT_EQ(quote.Ok(), GetParam().day.has_value()) << ReasonText(quote.Error());
    if (quote) {
        EXPECT_EQ(quote.Value().date, *GetParam().day);
    }
}

// A missing day, an unknown month name, Feb 30, a non-digit day, a three-digit day and empty text
// each give no quote.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuotePageDateTest,
    ::testing::Values(DateTextCase{"Jan 5", Day(2026, 1, 5)}, DateTextCase{"Dec 11", Day(2026, 12, 11)},
                      DateTextCase{"Jan", std::nullopt}, DateTextCase{"Foo 5", std::nullopt},
                      DateTextCase{"Feb 30", std::nullopt}, DateTextCase{"Jan x", std::nullopt},
                      DateTextCase{"Jan 123", std::nullopt}, DateTextCase{"", std::nullopt}));

// The answers the engine's tests are served by the fake quote service read as the engine read them.
TEST(CsvSourceOnTheFakeServiceTest, BuiltInAnswersRead) {
    // The clock and the served fixtures share 2024-01-10, so both recent quotes are dated that
    // day.
    const test::ScopedClock clock(std::make_shared<test::FixedClock>(Day(2024, 1, 10)));
    FakeQuoteServer service;
    // Start must succeed before the base URL is used.
    ASSERT_TRUE(service.Start());
    service.LoadBuiltInFixtures(Day(2024, 1, 10));
    // Real HTTP through curl, unlike the SourceTest fixture's transport_.
    CurlTransport transport;
    // Three endpoints point at the fake service, and the fourth is left empty.
    const Endpoints endpoints{service.BaseUrl(), service.BaseUrl(), service.BaseUrl(), ""};
    const auto source = MakeQuoteSource(SourceKind::Csv, endpoints, SourceSettings{}, transport);

    const auto history = source->History("IBM", Day(2024, 1, 2), Day(2024, 1, 9), Periodicity::Daily);
    ASSERT_TRUE(history) << ReasonText(history.Error());
    // The history comes newest first, as the service's own file lists it.
    EXPECT_EQ(DatesOf(history.Value()), (std::vector<std::string>{"2024-01-09", "2024-01-08", "2024-01-05",
                                                                  "2024-01-04", "2024-01-03", "2024-01-02"}));
    // The first bar's adjusted close differs from its close, so the Adj Close column is read and
    // not copied from the close.
    EXPECT_NE(history.Value()[0].adjustedClose, history.Value()[0].close);

    const auto pair = source->Pair("$EURUSD", Day(2024, 1, 4), Day(2024, 1, 9), Periodicity::Daily);
    ASSERT_TRUE(pair) << ReasonText(pair.Error());
    // The pair comes oldest first, opposite to the history above.
    EXPECT_EQ(DatesOf(pair.Value()),
              (std::vector<std::string>{"2024-01-04", "2024-01-05", "2024-01-08", "2024-01-09"}));

    for (const char* symbol : {"MSFT", "^GSPC"}) {
        const auto quote = source->RecentQuote(symbol);
        ASSERT_TRUE(quote) << symbol << ": " << ReasonText(quote.Error());
        EXPECT_EQ(quote.Value().date, Day(2024, 1, 10)) << symbol;
    }
    // An unknown symbol gives NotFound, not BadAnswer.
    const auto unknown = source->History("NOPE", Day(2024, 1, 2), Day(2024, 1, 9), Periodicity::Daily);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.Error().kind, SourceErrorKind::NotFound);
}

} // namespace
} // namespace tessaly::test
