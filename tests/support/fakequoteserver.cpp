// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakequoteserver.h"

#include "core/datafile/calendar.h"
#include "core/datafile/datenumber.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tessaly::test {

namespace {

// The first line of every historical answer; its columns follow the record format SetHistory
// takes.
constexpr std::string_view kHistoryHeader = "Date,Open,High,Low,Close,Volume,Adj Close";
// The first line of every currency answer, ended with CRLF like the lines that follow it.
constexpr std::string_view kCurrencyHeader =
    "<TICKER>,<PER>,<DTYYYYMMDD>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>";
// Body sent with status 404 for a chart request whose symbol has no answer set.
constexpr std::string_view kUnknownChart =
    R"({"chart":{"result":null,"error":{"code":"Not Found","description":"No data found, symbol may be delisted"}}})";
constexpr std::string_view kNotFoundPage =
    "<html><head><title>404 Not Found</title></head>\n<body>The page was not found.</body></html>";

// A query parameter as an int, 0 when it is missing; atoi also gives 0 for text that is not a
// number.
int Number(const httplib::Request& request, const char* key) {
    return request.has_param(key) ? std::atoi(request.get_param_value(key).c_str()) : 0;
}

// The YYYYMMDD number of a record's ISO date, as the requests give their dates; 0 for none.
int IsoToNumber(std::string_view line) {
    // At least "YYYY-MM-DD" is needed. "2007-01-05,..." gives 20070105, while a header such as
    // "Date,Open,..." gives 0, which LoadFixtures uses to drop it.
    if (line.size() < 10 || line[4] != '-' || line[7] != '-')
        return 0;
    return std::atoi(std::string(line.substr(0, 4)).c_str()) * 10000 +
           std::atoi(std::string(line.substr(5, 2)).c_str()) * 100 +
           std::atoi(std::string(line.substr(8, 2)).c_str());
}

// The date is the third field. The loop stops just past the second comma and reads 8 characters,
// so "EURUSD,D,20070103,000000,..." gives 20070103; a line with fewer than two commas gives 0.
int CurrencyLineDate(std::string_view line) {
    std::size_t commas = 0;
    std::size_t at = 0;
    while (commas < 2 && at < line.size()) {
        if (line[at++] == ',')
            ++commas;
    }
    return commas == 2 ? std::atoi(std::string(line.substr(at, 8)).c_str()) : 0;
}

// The first trading day of each week (Monday-based) or month among daily records.
std::vector<std::string> Thinned(std::vector<std::string> records, char periodicity) {
    // Ascending order puts each week's or month's records next to each other with the earliest
    // trading day first, which is the record the loop keeps.
    std::sort(records.begin(), records.end(),
              [](const std::string& a, const std::string& b) { return IsoToNumber(a) < IsoToNumber(b); });
    std::vector<std::string> thinned;
    std::int64_t lastGroup = -1;
    for (const std::string& record : records) {
        // The month group for every periodicity other than 'w': 20070105 / 100 = 200701.
        std::int64_t group = IsoToNumber(record) / 100;
        if (periodicity == 'w') {
            // A record without a date is skipped and does not touch lastGroup.
            const auto day = IsoDate(std::string_view(record).substr(0, 10));
            if (!day)
                continue;
            const auto days = std::chrono::sys_days(*day).time_since_epoch().count();
            // Adding 3 makes each group start on a Monday. Sunday 4 Jan 1970 is day 3 and gives 6
            // / 7 = 0, while Monday 5 Jan is day 4 and gives 7 / 7 = 1.
            group = (days + 3) / 7; // 1 Jan 1970 was a Thursday
        }
        if (group != lastGroup)
            thinned.push_back(record);
        // Set on every record, so only the first of a run of equal groups is kept.
        lastGroup = group;
    }
    return thinned;
}

// Two decimals, so 30 becomes "30.00" and 1234.567 becomes "1234.57".
std::string Price(double value) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.2f", value);
    return buffer.data();
}

// Binary mode keeps CR bytes as they are in the file; Lines removes them afterwards.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on LF, drops one trailing CR and skips empty lines, so CRLF and LF fixtures give the same
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

} // namespace

// Everything the routes answer from, plus the request log. Answer and every setter of the outer
// class work on it under the same StateMutex().
struct FakeQuoteServer::Impl {
    explicit Impl(FakeQuoteServer& owner)
        : owner(owner) {}

    FakeQuoteServer& owner;
    // How long a TimeOut trouble holds the answer.
    std::chrono::milliseconds timeOutDelay{3000};
    // Keyed by symbol and periodicity letter ('d', 'w', 'm'); only 'd' entries can be thinned for
    // the other letters.
    std::map<std::pair<std::string, char>, std::vector<std::string>> history;
    std::map<std::string, std::vector<std::string>> currency;
    std::map<std::string, std::string> quotes;
    std::map<std::string, std::string> pages;
    // Status and JSON body for each symbol.
    std::map<std::string, std::pair<int, std::string>> charts;
    // Keyed by request kind and symbol; an empty symbol is the entry for every symbol of that
    // kind.
    std::map<std::pair<Request, std::string>, Trouble> troubles;
    std::vector<std::string> requests;
    std::string userAgent;

    // The trouble that applies to this request, counted down; nullopt when it is to be answered.
    std::optional<Trouble> TakeTrouble(Request request, const std::string& symbol) {
        // The symbol's own entry is tried before the catch-all "" entry. An entry whose count has
        // reached 0 is used up and skipped, so the catch-all can still apply. A negative count is
        // never decreased and applies forever. A copy is returned.
        for (const std::string& key : {symbol, std::string()}) {
            auto found = troubles.find({request, key});
            if (found == troubles.end() || found->second.times == 0)
                continue;
            if (found->second.times > 0)
                --found->second.times;
            return found->second;
        }
        return std::nullopt;
    }

    void Answer(Request kind, const std::string& symbol, const httplib::Request& request,
                httplib::Response& response) {
        // This is a unique_lock rather than a lock_guard because the TimeOut branch hands it to
        // WaitUntil.
        std::unique_lock lock(owner.StateMutex());
        // Logged before any trouble is applied, so requests that are made to fail still show in
        // Requests().
        requests.push_back(request.target);
        userAgent = request.get_header_value("User-Agent");
        if (const auto trouble = TakeTrouble(kind, symbol)) {
            switch (trouble->kind) {
            case Trouble::Kind::TimeOut:
                // Waits through WaitUntil for up to timeOutDelay, then sends an empty body.
                owner.WaitUntil(lock, timeOutDelay);
                response.set_content("", "text/plain");
                return;
            case Trouble::Kind::Reset:
                // Writes the 14 bytes of a partial record, then returns false so that httplib
                // abandons the answer. The client gets a cut-off response instead of a complete
                // one.
                response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                    sink.write("2007-01-05,1,2", 14);
                    return false;
                });
                return;
            // Status defaults to 500 when a test sets only the kind and body.
            case Trouble::Kind::Status:
                response.status = trouble->status;
                response.set_content(trouble->body, "text/html");
                return;
            // Only the body changes; the status stays as for a normal answer.
            case Trouble::Kind::Body:
                response.set_content(trouble->body, "text/html");
                return;
            }
        }
        switch (kind) {
        case Request::Historical:
            response.set_content(HistoryAnswer(symbol, request), "text/csv");
            return;
        case Request::Currency:
            response.set_content(CurrencyAnswer(symbol, request), "text/plain");
            return;
        // An unknown symbol gets a line of 0.00 and N/A fields, not an error status.
        case Request::RecentQuote: {
            const auto found = quotes.find(symbol);
            response.set_content(found != quotes.end()
                                     ? found->second
                                     : "\"" + symbol + "\",0.00,\"N/A\",N/A,N/A,N/A,N/A,N/A\r\n",
                                 "text/csv");
            return;
        }
        case Request::QuotePage: {
            const auto found = pages.find(symbol);
            response.set_content(found != pages.end() ? found->second
                                                      : "<html><body>No such quote</body></html>\n",
                                 "text/html");
            return;
        }
        case Request::Chart: {
            const auto found = charts.find(symbol);
            if (found == charts.end()) {
                response.status = 404;
                response.set_content(std::string(kUnknownChart), "application/json");
            } else {
                response.status = found->second.first;
                response.set_content(found->second.second, "application/json");
            }
            return;
        }
        }
    }

    std::string HistoryAnswer(const std::string& symbol, const httplib::Request& request) {
        // A missing "g" means daily. Only the first letter counts, so "w" and "weekly" both give
        // 'w'.
        const std::string g = request.has_param("g") ? request.get_param_value("g") : "d";
        const char periodicity = g.empty() ? 'd' : g.front();
        // Months "a" and "d" count from 0, hence the +1: c=2007, a=0, b=3 gives 20070103. When the
        // parameters are missing the result is 100, and a missing "to" (100) therefore matches no
        // record.
        const int from =
            Number(request, "c") * 10000 + (Number(request, "a") + 1) * 100 + Number(request, "b");
        const int to = Number(request, "f") * 10000 + (Number(request, "d") + 1) * 100 + Number(request, "e");
        std::vector<std::string> records;
        // Records set for this periodicity win over thinned daily records. A symbol with neither
        // gets the not-found page as its body.
        if (const auto own = history.find({symbol, periodicity}); own != history.end()) {
            records = own->second;
        } else if (const auto daily = history.find({symbol, 'd'}); daily != history.end()) {
            records = Thinned(daily->second, periodicity);
        } else {
            return std::string(kNotFoundPage);
        }
        // Newest first, whatever order the records were set in.
        std::sort(records.begin(), records.end(),
                  [](const std::string& a, const std::string& b) { return IsoToNumber(a) > IsoToNumber(b); });
        std::string body(kHistoryHeader);
        body += "\n";
        for (const std::string& record : records) {
            const int date = IsoToNumber(record);
            // Both ends of the range are included.
            if (date >= from && date <= to)
                body += record + "\n";
        }
        return body;
    }

    std::string CurrencyAnswer(const std::string& pair, const httplib::Request& request) {
        // Same scheme as HistoryAnswer: "mf" and "mt" are months counted from 0.
        const int from =
            Number(request, "yf") * 10000 + (Number(request, "mf") + 1) * 100 + Number(request, "df");
        const int to =
            Number(request, "yt") * 10000 + (Number(request, "mt") + 1) * 100 + Number(request, "dt");
        const auto found = currency.find(pair);
        if (found == currency.end())
            return std::string(kNotFoundPage);
        std::string body(kCurrencyHeader);
        body += "\r\n";
        for (const std::string& line : found->second) {
            const int date = CurrencyLineDate(line);
            if (date >= from && date <= to)
                body += line + "\r\n";
        }
        return body;
    }
};

FakeQuoteServer::FakeQuoteServer()
    : impl_(std::make_unique<Impl>(*this)) {
    // Registers a GET route whose symbol comes from query parameter `key`. When the parameter is
    // missing the symbol is "", so only catch-all troubles and empty-key data apply. `key` is kept
    // as a pointer, which the string literals below outlive.
    const auto route = [this](const char* pattern, Request kind, const char* key) {
        Server().Get(
            pattern, [this, kind, key](const httplib::Request& request, httplib::Response& response) {
                impl_->Answer(kind, request.has_param(key) ? request.get_param_value(key) : std::string(),
                              request, response);
            });
    };
    route("/table.csv", Request::Historical, "s");
    route("/FOREXQUOTE.txt", Request::Currency, "f");
    route("/d/quotes.csv", Request::RecentQuote, "s");
    route("/q", Request::QuotePage, "s");
    // The symbol is the single path segment after "chart/"; the query is ignored.
    Server().Get(R"(/v8/finance/chart/([^/]+))",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     impl_->Answer(Request::Chart, request.matches[1].str(), request, response);
                 });
}

FakeQuoteServer::~FakeQuoteServer() {
    Stop();
}

void FakeQuoteServer::SetHistory(const std::string& symbol, std::vector<std::string> records,
                                 char periodicity) {
    std::lock_guard lock(StateMutex());
    impl_->history[{symbol, periodicity}] = std::move(records);
}

void FakeQuoteServer::SetCurrency(const std::string& pair, std::vector<std::string> lines) {
    std::lock_guard lock(StateMutex());
    impl_->currency[pair] = std::move(lines);
}

void FakeQuoteServer::SetRecentQuote(const std::string& symbol, std::string body) {
    std::lock_guard lock(StateMutex());
    impl_->quotes[symbol] = std::move(body);
}

void FakeQuoteServer::SetQuotePage(const std::string& symbol, std::string html) {
    std::lock_guard lock(StateMutex());
    impl_->pages[symbol] = std::move(html);
}

void FakeQuoteServer::SetChart(const std::string& symbol, std::string json, int status) {
    std::lock_guard lock(StateMutex());
    impl_->charts[symbol] = {status, std::move(json)};
}

// Status 200 for every file; "MSFT.json" becomes the answer for MSFT. With the error_code form, a
// folder that cannot be opened gives no entries and a result of 0.
int FakeQuoteServer::LoadChartFixtures(const std::filesystem::path& folder) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".json")
            continue;
        SetChart(entry.path().stem().string(), ReadWhole(entry.path()));
        ++count;
    }
    return count;
}

void FakeQuoteServer::SetTrouble(Request request, const std::string& symbol, Trouble trouble) {
    std::lock_guard lock(StateMutex());
    impl_->troubles[{request, symbol}] = std::move(trouble);
}

void FakeQuoteServer::ClearTroubles() {
    std::lock_guard lock(StateMutex());
    impl_->troubles.clear();
}

void FakeQuoteServer::SetTimeOutDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(StateMutex());
    impl_->timeOutDelay = delay;
}

std::vector<std::string> FakeQuoteServer::Requests() const {
    std::lock_guard lock(StateMutex());
    return impl_->requests;
}

std::string FakeQuoteServer::LastUserAgent() const {
    std::lock_guard lock(StateMutex());
    return impl_->userAgent;
}

void FakeQuoteServer::ClearRequests() {
    std::lock_guard lock(StateMutex());
    impl_->requests.clear();
}

// Advancing with increment(error) ends the loop on a read error instead of throwing. Files with
// any other extension are skipped and not counted.
int FakeQuoteServer::LoadFixtures(const std::filesystem::path& folder) {
    int read = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        const std::string name = path.stem().string();
        const std::string extension = path.extension().string();
        if (extension == ".csv") {
            std::vector<std::string> records;
            for (std::string& line : Lines(ReadWhole(path))) {
                // Keeps only lines that begin with an ISO date, which drops the header line.
                if (IsoToNumber(line) != 0)
                    records.push_back(std::move(line));
            }
            SetHistory(name, std::move(records));
        } else if (extension == ".txt") {
            std::vector<std::string> lines;
            for (std::string& line : Lines(ReadWhole(path))) {
                // Drops the "<TICKER>,..." header line.
                if (!line.starts_with('<'))
                    lines.push_back(std::move(line));
            }
            SetCurrency(name, std::move(lines));
        } else if (extension == ".quote") {
            SetRecentQuote(name, ReadWhole(path));
        } else if (extension == ".html") {
            SetQuotePage(name, ReadWhole(path));
        } else {
            continue;
        }
        ++read;
    }
    return read;
}

void FakeQuoteServer::LoadBuiltInFixtures(std::chrono::year_month_day today) {
    // The recent quote falls on today, or on the Friday before when today is a weekend.
    std::chrono::year_month_day quoteDay = today;
    while (IsWeekend(quoteDay))
        quoteDay = PreviousDay(quoteDay);
    // History ends the calendar day before the quote day. After a Monday quote day that is a
    // Sunday, and since SyntheticHistory skips weekends, the last record is the Friday.
    const std::chrono::year_month_day historyEnd = PreviousDay(quoteDay);
    const std::chrono::year_month_day historyStart = YearsEarlier(today, 10);

    struct Stock {
        const char* symbol;
        double price;
        std::uint32_t seed;
        double adjustment;
    };
    // IBM's 0.98 factor makes its adjusted close differ from its close; the other two use 1.0.
    for (const Stock& stock :
         {Stock{"MSFT", 30.0, 1, 1.0}, Stock{"IBM", 90.0, 2, 0.98}, Stock{"^GSPC", 1400, 3, 1.0}}) {
        std::vector<std::string> records =
            SyntheticHistory(historyStart, historyEnd, stock.price, stock.seed, stock.adjustment);
        const std::string last = records.empty() ? std::string() : records.back();
        double close = stock.price;
        if (!last.empty()) {
            // Steps past four commas to the close field: in
            // "2007-01-05,30.00,30.30,29.70,30.10,..." that is 30.10. An empty history keeps the
            // starting price.
            std::size_t at = 0;
            for (int comma = 0; comma < 4; ++comma)
                at = last.find(',', at) + 1;
            close = std::atof(last.c_str() + at) * stock.adjustment;
        }
        SetHistory(stock.symbol, std::move(records));
        // The recent quote of ^GSPC is all N/A, so the index values exist only on the quote page;
        // all of them are derived from the last close.
        if (std::string(stock.symbol) == "^GSPC") {
            SetRecentQuote(stock.symbol, "\"^GSPC\",N/A,\"N/A\",N/A,N/A,N/A,N/A,N/A\r\n");
            const std::string monthDay = std::string(MonthName(static_cast<unsigned>(quoteDay.month()))) +
                                         " " + std::to_string(static_cast<unsigned>(quoteDay.day()));
            SetQuotePage(stock.symbol,
                         IndexQuotePage(monthDay, close * 1.004, close, close * 0.995, close * 1.01, "0"));
        } else {
            // The order is open, high, low, last: open = close, high = close × 1.02, low = close ×
            // 0.99, last = close × 1.01.
            SetRecentQuote(stock.symbol, RecentQuoteLine(stock.symbol, quoteDay, close, close * 1.02,
                                                         close * 0.99, close * 1.01, 25000000));
        }
    }
    std::vector<std::string> lines;
    double rate = 1.10;
    // Currency lines cover every day but Sunday, Saturdays included, over the same span as the
    // stock histories, starting from a rate of 1.10.
    for (auto day = historyStart; day <= historyEnd; day = NextDay(day)) {
        if (std::chrono::weekday(std::chrono::sys_days(day)) == std::chrono::Sunday)
            continue;
        const std::int32_t number = ToDateNumber(day).Value();
        // A cheap pseudo-random step per day, multiplied unsigned so that the product may wrap.
        const auto mixed = static_cast<std::int32_t>(static_cast<std::uint32_t>(number) * 7919U);
        // The step depends only on the date, so the same dates give the same rates on every run.
        rate += (mixed % 200 - 100) / 100000.0;
        char line[128];
        // Fields: the date as eight digits, time 000000, open = rate, high = rate + 0.004, low =
        // rate − 0.004, close = rate + 0.001, volume 0.
        std::snprintf(line, sizeof line, "EURUSD,D,%08d,000000,%.4f,%.4f,%.4f,%.4f,0", number, rate,
                      rate + 0.004, rate - 0.004, rate + 0.001);
        lines.emplace_back(line);
    }
    SetCurrency("EURUSD", std::move(lines));
}

void FakeQuoteServer::LoadSyntheticSecurities(int count, std::chrono::year_month_day from,
                                              std::chrono::year_month_day to) {
    // SYN01 starts at 8.5 with seed 101, SYN02 at 12.0 with seed 102, and so on.
    for (int index = 1; index <= count; ++index) {
        const std::string symbol = SyntheticSymbol(index);
        std::vector<std::string> records =
            SyntheticHistory(from, to, 5.0 + index * 3.5, static_cast<std::uint32_t>(index) + 100U);
        // A range with no weekdays gives no records, so that symbol gets neither a history nor a
        // quote.
        if (records.empty())
            continue;
        // The recent quote repeats the last record, so a run that finds a file up to date leaves it so.
        std::vector<double> values;
        // Splits the fields after the date: values[0..4] are open, high, low, close and volume.
        std::istringstream last(records.back().substr(records.back().find(',') + 1));
        for (std::string value; std::getline(last, value, ',');)
            values.push_back(std::atof(value.c_str()));
        const auto lastDay = IsoDate(std::string_view(records.back()).substr(0, 10));
        // The last record's close is used as the quote's last price, on that record's date.
        SetRecentQuote(symbol, RecentQuoteLine(symbol, lastDay.value(), values[0], values[1], values[2],
                                               values[3], static_cast<std::int64_t>(values[4])));
        SetHistory(symbol, std::move(records));
    }
}

std::string SyntheticSymbol(int index) {
    std::array<char, 16> symbol{};
    std::snprintf(symbol.data(), symbol.size(), "SYN%02d", index);
    return symbol.data();
}

std::vector<std::string> SyntheticHistory(std::chrono::year_month_day from, std::chrono::year_month_day to,
                                          double startPrice, std::uint32_t seed, double adjustment) {
    std::vector<std::string> records;
    // The seed is scrambled by one multiply. Each weekday then takes one step of a multiply-add
    // generator modulo 2^32, so a given seed always gives the same series.
    std::uint32_t state = seed * 2654435761u + 1;
    double close = startPrice;
    for (auto day = from; day <= to; day = NextDay(day)) {
        if (IsWeekend(day))
            continue;
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 lie in [0, 1), so the daily change lies in [−2%, +2%).
        const double change = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.04;
        const double open = close;
        // Close is held at 0.5 or more, which keeps prices positive however long the fall.
        close = std::max(0.5, open * (1.0 + change));
        const double high = std::max(open, close) * 1.01;
        const double low = std::min(open, close) * 0.99;
        // Volume lies in 1,000,000 to 5,999,999.
        const std::int64_t volume = 1000000 + static_cast<std::int64_t>(state % 5000000);
        records.push_back(IsoText(day) + "," + Price(open) + "," + Price(high) + "," + Price(low) + "," +
                          Price(close) + "," + std::to_string(volume) + "," + Price(close * adjustment));
    }
    return records;
}

std::string RecentQuoteLine(const std::string& symbol, std::chrono::year_month_day date, double open,
                            double high, double low, double last, std::int64_t volume) {
    // Change is last − open. For example: "MSFT",30.10,"1/5/2007",0.10,30.00,30.30,29.70,25000000
    // followed by CRLF.
    return "\"" + symbol + "\"," + Price(last) + ",\"" + std::to_string(static_cast<unsigned>(date.month())) +
           "/" + std::to_string(static_cast<unsigned>(date.day())) + "/" +
           std::to_string(static_cast<int>(date.year())) + "\"," + Price(last - open) + "," + Price(open) +
           "," + Price(high) + "," + Price(low) + "," + std::to_string(volume) + "\r\n";
}

std::string IndexQuotePage(const std::string& monthDay, double last, double open, double low, double high,
                           const std::string& volume) {
    // 1234.56 as "1,234.56".
    const auto grouped = [](double value) {
        // integerDigits is the position of the decimal point, which counts the sign too when there
        // is one.
        const std::string text = Price(value);
        const std::size_t integerDigits = text.find('.');
        std::string result;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A comma goes before each digit that has a multiple of three integer digits left, but
            // never right after a minus sign. So "-1234.56" becomes "-1,234.56" and "-123.45"
            // stays unchanged.
            if (i > 0 && i < integerDigits && (integerDigits - i) % 3 == 0 && text[i - 1] != '-')
                result += ',';
            result += text[i];
        }
        return result;
    };
    // monthDay appears in both the market line and the Trade Time cell. The volume is inserted as
    // given, without grouping.
    return "<html><head><title>Quote</title></head><body>\n"
           "<div class=\"market\">U.S. Markets close in 2 hours: " +
           monthDay +
           ", 2:00PM ET</div>\n"
           "<table><tr><th>Index Value:</th><td>" +
           grouped(last) +
           "</td></tr>\n"
           "<tr><th>Trade Time:</th><td>" +
           monthDay +
           "</td></tr>\n"
           "<tr><th>Open:</th><td>" +
           grouped(open) +
           "</td></tr>\n"
           "<tr><th>Day's Range:</th><td>" +
           grouped(low) + "</td><td> - </td><td>" + grouped(high) +
           "</td></tr>\n"
           "<tr><th>Volume:</th><td>" +
           volume + "</td></tr></table>\n</body></html>\n";
}

} // namespace tessaly::test
