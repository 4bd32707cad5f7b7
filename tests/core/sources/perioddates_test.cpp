// SPDX-License-Identifier: GPL-3.0-or-later
// Weekly and monthly bars from each source, in the shape its service answers with, written into one
// file: every source's weeks start on Monday and its months on the first, as the library's do.
#include "core/base/folders.h"
#include "core/base/symbollist.h"
#include "core/engine/downloader.h"
#include "sources/sourcetest.h"
#include "support/casename.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

namespace tessaly::test {
namespace {

constexpr std::string_view kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

// A chart API answer of an exchange in New York: the moments of its bars, each bar's prices all
// `price`. Weeks and months are stamped at their first day's midnight there, holiday or not; a week
// not yet over comes with a live bar stamped with the moment it was taken.
std::string ChartAnswer(const std::vector<std::int64_t>& moments) {
    std::string times;
    std::string prices;
    std::string volumes;
    for (const std::int64_t moment : moments) {
        const char* comma = times.empty() ? "" : ",";
        times += comma + std::to_string(moment);
        prices += std::string(comma) + "10";
        volumes += std::string(comma) + "100";
    }
    return R"({"chart":{"result":[{"meta":{"exchangeTimezoneName":"America/New_York","gmtoffset":-18000},)"
           R"("timestamp":[)" +
           times + R"(],"indicators":{"quote":[{"open":[)" + prices + R"(],"high":[)" + prices +
           R"(],"low":[)" + prices + R"(],"close":[)" + prices + R"(],"volume":[)" + volumes +
           R"(]}],"adjclose":[{"adjclose":[)" + prices + R"(]}]}}],"error":null}})";
}

// Tiingo's resampled prices, each dated by the last trading day of its week or month.
std::string TiingoAnswer(const std::vector<std::string>& days) {
    std::string answer;
    for (const std::string& day : days)
        answer += (answer.empty() ? "[" : ",") + std::string(R"({"date":")") + day +
                  R"(T00:00:00.000Z","close":10,"high":10,"low":10,"open":10,"volume":100,"adjClose":10})";
    return answer + "]";
}

// The CSV service's table, newest first, each bar dated by the first trading day of its period.
std::string CsvAnswer(const std::vector<std::string>& days) {
    std::string answer = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    for (const std::string& day : days)
        answer += day + ",10,10,10,10,100,10\n";
    return answer;
}

const std::string kStoredWeeks = "\r\n4-Dec-17,1,1,1,1,1,1\r\n11-Dec-17,1,1,1,1,1,1\r\n18-Dec-17,1,1,1,1,1,1"
                                 "\r\n25-Dec-17,1,1,1,1,1,1";
const std::string kWeeks = "\r\n4-Dec-17,1,1,1,1,1,1\r\n11-Dec-17,1,1,1,1,1,1\r\n18-Dec-17,1,1,1,1,1,1"
                           "\r\n25-Dec-17,10,10,10,10,100,10\r\n1-Jan-18,10,10,10,10,100,10"
                           "\r\n8-Jan-18,10,10,10,10,100,10";
const std::string kStoredMonths = "\r\n1-Sep-17,1,1,1,1,1,1\r\n1-Oct-17,1,1,1,1,1,1\r\n1-Nov-17,1,1,1,1,1,1"
                                  "\r\n1-Dec-17,1,1,1,1,1,1";
const std::string kMonths = "\r\n1-Sep-17,1,1,1,1,1,1\r\n1-Oct-17,1,1,1,1,1,1\r\n1-Nov-17,1,1,1,1,1,1"
                            "\r\n1-Dec-17,10,10,10,10,100,10\r\n1-Jan-18,10,10,10,10,100,10";

struct PeriodCase {
    const char* name;
    SourceKind source;
    std::string path;
    std::string answer;
    Periodicity periodicity;
    std::string stored;
    std::string written;
};

void PrintTo(const PeriodCase& c, std::ostream* out) {
    *out << c.name;
}

class PeriodDatesTest : public SourceTest, public ::testing::WithParamInterface<PeriodCase> {
protected:
    PeriodDatesTest() { settings_.tiingoToken = "token"; }
};

TEST_P(PeriodDatesTest, DatesEveryPeriodByItsFirstDay) {
    const PeriodCase& c = GetParam();
    const bool weekly = c.periodicity == Periodicity::Weekly;
    const auto start = weekly ? Day(2017, 12, 4) : Day(2017, 9, 1);
    const auto end = weekly ? Day(2018, 1, 12) : Day(2018, 1, 31);
    const ScopedClock clock(std::make_shared<FixedClock>(end));
    server_.SetReply(c.path, Reply{.body = c.answer});
    TempFolder data;
    TempFolder program;
    data.Write("MSFT.csv", std::string(kHeader) + c.stored);
    FixedFolders folders(data.Path(), program.Path());
    const auto source = Make(c.source);
    Downloader engine(*source, folders);
    engine.SetRetryPause([](std::chrono::milliseconds) {});
    const RunResult run = engine.RunDownload(SymbolList{"MSFT"}, start, end, c.periodicity);
    ASSERT_EQ(run.symbols.size(), 1u);
    EXPECT_EQ(StatusText(run.symbols[0]), "updated");
    EXPECT_EQ(data.Read("MSFT.csv"), std::string(kHeader) + c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PeriodDatesTest,
    ::testing::Values(
        // Mondays 25 December, 1 and 8 January at midnight in New York, then the live bar of Friday.
        PeriodCase{"chart weeks", SourceKind::Chart, "/v8/finance/chart/MSFT",
                   ChartAnswer({1514178000, 1514782800, 1515387600, 1515790800}), Periodicity::Weekly,
                   kStoredWeeks, kWeeks},
        // The weekly file the chart source wrote, brought up to date by Tiingo.
        PeriodCase{"tiingo weeks", SourceKind::Tiingo, "/tiingo/daily/MSFT/prices",
                   TiingoAnswer({"2017-12-29", "2018-01-05", "2018-01-12"}), Periodicity::Weekly,
                   kStoredWeeks, kWeeks},
        PeriodCase{"csv weeks after holiday Mondays", SourceKind::Csv, "/table.csv",
                   CsvAnswer({"2018-01-08", "2018-01-02", "2017-12-26"}), Periodicity::Weekly, kStoredWeeks,
                   kWeeks},
        // 1 December and 1 January (a holiday) at midnight in New York.
        PeriodCase{"chart months", SourceKind::Chart, "/v8/finance/chart/MSFT",
                   ChartAnswer({1512104400, 1514782800}), Periodicity::Monthly, kStoredMonths, kMonths},
        PeriodCase{"tiingo months", SourceKind::Tiingo, "/tiingo/daily/MSFT/prices",
                   TiingoAnswer({"2017-12-29", "2018-01-31"}), Periodicity::Monthly, kStoredMonths, kMonths},
        PeriodCase{"csv months", SourceKind::Csv, "/table.csv", CsvAnswer({"2018-01-02", "2017-12-01"}),
                   Periodicity::Monthly, kStoredMonths, kMonths}),
    NameFrom<&PeriodCase::name>());

} // namespace
} // namespace tessaly::test
