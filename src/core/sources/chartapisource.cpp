// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/chartapisource.h"

#include "core/base/clock.h"
#include "core/datafile/datenumber.h"
#include "core/sources/quoterequests.h"
#include "core/sources/quotesession.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tessaly {

namespace {

using nlohmann::json;

// One day in seconds, the step between a calendar date and Unix time in every conversion below.
constexpr std::int64_t kDaySeconds = 86400;
// The recent quote is the latest bar of this many days back from now.
constexpr std::int64_t kRecentQuoteWindow = 10 * kDaySeconds;
// The header line of a history answer. TranslateHistorical puts it first, above the data rows,
// which run newest first.
constexpr std::string_view kHistoryHeader = "Date,Open,High,Low,Close,Volume,Adj Close";
// The header line of a currency answer. Its rows carry a date number and a fixed time of 000000.
constexpr std::string_view kCurrencyHeader =
    "<TICKER>,<PER>,<DTYYYYMMDD>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>";
// The single line that answers an unknown symbol. It is also the service's error code for one.
constexpr std::string_view kNotFound = "Not Found";

// Midnight UTC of a calendar date.
std::int64_t UnixDay(std::chrono::year_month_day date) {
    // Example: 2024-01-02 is day 19724 after the epoch, so it becomes 19724 * 86400 = 1704153600.
    return static_cast<std::int64_t>(std::chrono::sys_days(date).time_since_epoch().count()) * kDaySeconds;
}

// The chart API's bar interval of a periodicity.
std::string_view ChartInterval(Periodicity periodicity) {
    // Monthly, and any value the switch does not name, falls through to "1mo".
    switch (periodicity) {
    case Periodicity::Daily:
        return "1d";
    case Periodicity::Weekly:
        return "1wk";
    case Periodicity::Monthly:
        break;
    }
    return "1mo";
}

// The calendar day of a moment in Unix seconds, as a date number.
DateNumber DayOf(std::int64_t seconds) {
    // Integer division rounds toward zero, so negative moments are shifted down one day less a
    // second. That makes this a floor. For example, -1 becomes (-1 - 86399) / 86400 = -1, which is
    // 1969-12-31.
    const auto days =
        static_cast<int>(seconds >= 0 ? seconds / kDaySeconds : (seconds - kDaySeconds + 1) / kDaySeconds);
    return ToDateNumber(std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(days))));
}

// The base is appended to as it stands, so it must already end where the path begins. ChartCallFor
// passes it joined with an empty path. Example result:
// BASE/v8/finance/chart/SYM?period1=1704153600&period2=1704499200&interval=1d&events=div,splits.
std::string ChartUrl(std::string_view base, std::string_view symbol, std::int64_t period1,
                     std::int64_t period2, std::string_view interval) {
    std::string url(base);
    url += "v8/finance/chart/" + PercentEncode(symbol);
    url += "?period1=" + std::to_string(period1) + "&period2=" + std::to_string(period2);
    url += "&interval=" + std::string(interval) + "&events=div,splits";
    return url;
}

// A price as the old CSV answers gave it: at least two decimals, at most four.
std::string Price(double value) {
    // Formats with four decimals and then trims trailing zeros while more than two decimals
    // remain. For example, 12.5 gives "12.5000", then "12.500", then "12.50", and stops there.
    // 12.3456 is kept whole.
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.4f", value);
    std::string text = buffer.data();
    const auto point = text.find('.');
    while (point != std::string::npos && text.size() > point + 3 && text.back() == '0')
        text.pop_back();
    return text;
}

// Looks up one member of a JSON object. A value that is not an object, or a missing member, gives
// nullptr, so callers can chain lookups without checking types first.
const json* Member(const json& object, const char* name) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// The first element of a non-empty array. Every other case gives nullptr.
const json* FirstOf(const json* array) {
    return array != nullptr && array->is_array() && !array->empty() ? &array->front() : nullptr;
}

// A JSON null, a non-number, an index past the end or a non-finite value all read as missing. In
// this way a null price of a halted day drops out.
std::optional<double> NumberAt(const json* array, std::size_t index) {
    if (array == nullptr || !array->is_array() || index >= array->size() || !(*array)[index].is_number())
        return std::nullopt;
    const double value = (*array)[index].get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> NumberOf(const json* value) {
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Whole numbers of the answer within what a date or a volume can be; nullopt beyond.
std::optional<std::int64_t> WholeNumber(std::optional<double> value, double limit) {
    // Values past ±limit are rejected rather than clamped. Values inside the limit are truncated
    // toward zero.
    if (!value || *value < -limit || *value > limit)
        return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

// 1e11 seconds is roughly 3170 years, which keeps DayOf's cast to int days in range.
constexpr double kTimeLimit = 1e11;   // Unix seconds, some thousand years either way
// Just below 2^53, so every whole volume under it is exact.
constexpr double kVolumeLimit = 9e15; // exact in a double
// A gmtoffset larger than one day either way is discarded, and dates are then read in UTC.
constexpr double kOffsetLimit = 86400;

// One bar as read from the answer. This local type is separate from the Bar of the chart source.
struct Bar {
    std::int64_t time = 0; // Unix seconds
    DateNumber date = 0;   // in the exchange's time
    double open = 0, high = 0, low = 0, close = 0, adjustedClose = 0;
    std::int64_t volume = 0;
};

// The chart answer read into bars, oldest first, with what it says of the security.
struct Chart {
    std::vector<Bar> bars;
    // Points into the parsed document, so the document must outlive the Chart.
    const json* meta = nullptr;
    std::int64_t gmtOffset = 0;
};

// A body that is not JSON throws unless the status is 404. In that case the discarded document is
// returned and IsUnknownSymbol reports the symbol as not found.
json ParseBody(const std::string& body, int status) {
    json document = json::parse(body, nullptr, false);
    if (document.is_discarded() && status != 404)
        throw HttpError(HttpErrorKind::InvalidAnswer, "The chart service sent an answer that is not JSON");
    return document;
}

// Whether the answer says that the service does not know the symbol.
bool IsUnknownSymbol(const json& document, int status) {
    // A 404 always counts as unknown. So does an error object with no code, a non-string code, or
    // the code "Not Found". Any other error code returns false, and such an answer then yields no
    // bars.
    if (status == 404)
        return true;
    const json* chart = Member(document, "chart");
    const json* error = chart != nullptr ? Member(*chart, "error") : nullptr;
    if (error == nullptr || error->is_null())
        return false;
    const json* code = Member(*error, "code");
    return code == nullptr || !code->is_string() || code->get<std::string>() == kNotFound;
}

// The bars of the answer in the exchange's time; bars without prices and bars at or after `period2`
// are left out, as are bars of a day outside [firstDay, lastDay] when those are given.
Chart ReadChart(const json& document, std::int64_t period2, DateNumber firstDay, DateNumber lastDay) {
    // Each missing part (chart, result, timestamp, indicators, quote) ends the read with the bars
    // so far, which is none. meta may already be set.
    Chart chart;
    const json* root = Member(document, "chart");
    const json* result = root != nullptr ? FirstOf(Member(*root, "result")) : nullptr;
    if (result == nullptr || !result->is_object())
        return chart;
    chart.meta = Member(*result, "meta");
    if (chart.meta != nullptr) {
        // A missing or out-of-range gmtoffset becomes 0.
        chart.gmtOffset = WholeNumber(NumberOf(Member(*chart.meta, "gmtoffset")), kOffsetLimit).value_or(0);
    }
    const json* times = Member(*result, "timestamp");
    const json* indicators = Member(*result, "indicators");
    if (times == nullptr || !times->is_array() || indicators == nullptr)
        return chart;
    const json* quote = FirstOf(Member(*indicators, "quote"));
    const json* adjusted = FirstOf(Member(*indicators, "adjclose"));
    if (quote == nullptr)
        return chart;
    const json* opens = Member(*quote, "open");
    const json* highs = Member(*quote, "high");
    const json* lows = Member(*quote, "low");
    const json* closes = Member(*quote, "close");
    const json* volumes = Member(*quote, "volume");
    const json* adjustedCloses = adjusted != nullptr ? Member(*adjusted, "adjclose") : nullptr;
    // Bars are expected oldest first. A bar dated before the last kept one is skipped, so the
    // returned dates strictly increase.
    for (std::size_t i = 0; i < times->size(); ++i) {
        // A bar needs both a timestamp and a close. Any other field can be missing.
        const auto time = WholeNumber(NumberAt(times, i), kTimeLimit);
        const auto close = NumberAt(closes, i);
        if (!time || !close)
            continue;
        Bar bar;
        bar.time = *time;
        // A period2 of 0 turns this cut off, as the recent quote does.
        if (period2 > 0 && bar.time >= period2)
            continue;
        // Example: a bar at 1704171600 (05:00 UTC on 2024-01-02) is dated 2024-01-02 with
        // gmtoffset -18000. With -21600 it is dated 2024-01-01.
        bar.date = DayOf(bar.time + chart.gmtOffset);
        if ((firstDay != 0 && bar.date < firstDay) || (lastDay != 0 && bar.date > lastDay))
            continue;
        bar.close = *close;
        // A missing open, high or low takes the close, so the bar stays well formed.
        bar.open = NumberAt(opens, i).value_or(bar.close);
        bar.high = NumberAt(highs, i).value_or(bar.close);
        bar.low = NumberAt(lows, i).value_or(bar.close);
        // Negative volumes are raised to 0.
        bar.volume = std::max<std::int64_t>(0, WholeNumber(NumberAt(volumes, i), kVolumeLimit).value_or(0));
        bar.adjustedClose = NumberAt(adjustedCloses, i).value_or(bar.close);
        // Two bars of one day (the day's bar and a live one): the later holds the newer prices.
        if (!chart.bars.empty() && chart.bars.back().date == bar.date)
            chart.bars.back() = bar;
        else if (chart.bars.empty() || chart.bars.back().date < bar.date)
            chart.bars.push_back(bar);
    }
    return chart;
}

// Hands out a fixed list of lines once, in order, with a given status. ReadLine returns false
// after the last line.
class LinesAnswer final : public HttpAnswer {
public:
    LinesAnswer(int status, std::vector<std::string> lines)
        : status_(status)
        , lines_(std::move(lines)) {}
    int Status() const override { return status_; }
    bool ReadLine(std::string& line) override {
        if (next_ >= lines_.size())
            return false;
        line = lines_[next_++];
        return true;
    }

private:
    int status_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// Holds up to two real sessions, each opened on first use: one with the caller's agent for plain
// URLs, and one with the browser agent for chart calls.
class ChartApiSession final : public HttpSession, public QuoteRequestSession {
public:
    ChartApiSession(ChartApiTransport& owner, std::string_view userAgent)
        : owner_(owner)
        , userAgent_(userAgent) {}
    // Closes both real sessions so that neither outlives this one.
    ~ChartApiSession() override { Close(); }

    // A chart API base URL takes the engine's requests only, through OpenRequest.
    std::unique_ptr<HttpAnswer> OpenUrl(const std::string& url) override {
        // A chart URL cannot be translated without the structured request, so asking for it by raw
        // URL is refused.
        if (IsChartApiUrl(url))
            throw Unanswered(url);
        return Plain().OpenUrl(url);
    }

    std::unique_ptr<HttpAnswer> OpenRequest(std::string_view base, const QuoteRequest& request) override {
        // A base that is not a chart API base goes out as the CSV request URL on the plain
        // session, unchanged.
        if (!IsChartApiUrl(base))
            return Plain().OpenUrl(JoinUrl(base, RequestText(request)));
        // The clock's current time bounds the recent quote's window.
        const auto call = ChartCallFor(base, request, Clock::Instance().NowSeconds());
        // nullopt here means the request dates are not valid calendar dates.
        if (!call)
            throw Unanswered(JoinUrl(base, RequestText(request)));
        // The quote page, or a call with no URL (an empty range or no symbol), answers 200 with no
        // lines, without contacting the service.
        if (call->form == QuoteRequest::Form::QuotePage || call->url.empty())
            return std::make_unique<LinesAnswer>(200, std::vector<std::string>());
        return Send(*call);
    }

    // Closes and then drops both sessions. A later request opens fresh ones.
    void Close() override {
        if (plain_)
            plain_->Close();
        if (chart_)
            chart_->Close();
        plain_.reset();
        chart_.reset();
    }

private:
    static HttpError Unanswered(const std::string& url) {
        return HttpError(HttpErrorKind::Other, "The chart service does not answer this request: " + url);
    }

    HttpSession& Plain() {
        if (!plain_)
            plain_ = owner_.Real().OpenSession(userAgent_);
        return *plain_;
    }

    // Sends one chart call and turns its JSON reply into the CSV lines the engine expects.
    // Translated answers always report status 200.
    std::unique_ptr<HttpAnswer> Send(const ChartApiCall& call) {
        if (!chart_)
            chart_ = owner_.Real().OpenSession(kBrowserUserAgent);
        // Pacing happens before every chart call, whatever its outcome. Plain CSV requests are not
        // paced here.
        owner_.Pace();
        std::unique_ptr<HttpAnswer> reply = chart_->OpenUrl(call.url);
        const int status = reply->Status();
        std::string body;
        std::string line;
        // The body is rebuilt line by line with newlines added, which the JSON parser accepts.
        while (reply->ReadLine(line))
            body += line + "\n";
        // Passing troubles (too many requests, a busy server) and refusals keep their status, so the
        // engine retries or reports them as it does for any server.
        if (status != 0 && status != 200 && status != 400 && status != 404)
            return std::make_unique<LinesAnswer>(status, std::vector<std::string>());
        // RecentQuote falls to the default. QuotePage never gets here because OpenRequest answers
        // it earlier.
        switch (call.form) {
        case QuoteRequest::Form::Historical:
            return std::make_unique<LinesAnswer>(
                200, TranslateHistorical(body, status, call.period1, call.period2));
        case QuoteRequest::Form::Currency:
            return std::make_unique<LinesAnswer>(
                200,
                TranslateCurrency(body, status, call.symbol, call.periodicity, call.period1, call.period2));
        default:
            return std::make_unique<LinesAnswer>(200, TranslateRecentQuote(body, status, call.symbol));
        }
    }

    // Borrowed, so the transport must outlive every session it opens.
    ChartApiTransport& owner_;
    std::string userAgent_;
    std::unique_ptr<HttpSession> plain_;
    std::unique_ptr<HttpSession> chart_;
};

} // namespace

std::optional<ChartApiCall> ChartCallFor(std::string_view base, const QuoteRequest& request,
                                         std::int64_t now) {
    if (base.starts_with(kChartApiPrefix))
        base.remove_prefix(kChartApiPrefix.size());
    const std::string chartBase = JoinUrl(base, "");
    ChartApiCall call;
    call.form = request.form;
    call.symbol = request.symbol;
    call.periodicity = request.periodicity;
    switch (request.form) {
    case QuoteRequest::Form::Historical:
    case QuoteRequest::Form::Currency:
        // Either invalid date makes nullopt, which the session turns into an HttpError.
        if (!request.first.ok() || !request.last.ok())
            return std::nullopt;
        call.period1 = UnixDay(request.first);
        // period2 is the end of the last day. For example, 2024-01-02 to 2024-01-05 gives period1
        // 1704153600 and period2 1704412800 + 86400 = 1704499200.
        call.period2 = UnixDay(request.last) + kDaySeconds;
        break;
    case QuoteRequest::Form::RecentQuote:
        // The window covers the last ten days up to now.
        call.period1 = now - kRecentQuoteWindow;
        call.period2 = now;
        break;
    case QuoteRequest::Form::QuotePage:
        // The quote page keeps an empty URL, and nothing is sent for it.
        return call;
    }
    std::string chartSymbol = call.symbol;
    std::string_view interval = ChartInterval(request.periodicity);
    if (request.form == QuoteRequest::Form::Currency) {
        call.symbol = CurrencyPairOf(request.symbol);
        // call.symbol carries the pair for the answer lines, while the service is asked for the
        // pair with "=X" appended.
        chartSymbol = call.symbol + "=X";
    } else if (request.form == QuoteRequest::Form::RecentQuote) {
        // The recent quote always asks for daily bars, whatever periodicity the request names.
        interval = "1d";
    }
    // A range that ends before it starts, or no symbol: nothing to ask for, no data lines.
    if (!call.symbol.empty() && call.period1 < call.period2)
        call.url = ChartUrl(chartBase, chartSymbol, call.period1, call.period2, interval);
    return call;
}

std::vector<std::string> TranslateHistorical(const std::string& body, int status, std::int64_t period1,
                                             std::int64_t period2) {
    const json document = ParseBody(body, status);
    if (IsUnknownSymbol(document, status))
        return {std::string(kNotFound)};
    // period2 - 1 is the last second before the cut, so the day window runs from the first date to
    // the last date inclusive.
    const Chart chart = ReadChart(document, period2, DayOf(period1), DayOf(period2 - 1));
    std::vector<std::string> lines{std::string(kHistoryHeader)};
    // Bars run oldest first, so walking them in reverse writes the rows newest first.
    for (auto bar = chart.bars.rbegin(); bar != chart.bars.rend(); ++bar) {
        lines.push_back(DateNumberToIso(bar->date) + "," + Price(bar->open) + "," + Price(bar->high) + "," +
                        Price(bar->low) + "," + Price(bar->close) + "," + std::to_string(bar->volume) + "," +
                        Price(bar->adjustedClose));
    }
    return lines;
}

std::vector<std::string> TranslateCurrency(const std::string& body, int status, const std::string& pair,
                                           Periodicity periodicity, std::int64_t period1,
                                           std::int64_t period2) {
    const json document = ParseBody(body, status);
    if (IsUnknownSymbol(document, status))
        return {std::string(kNotFound)};
    const Chart chart = ReadChart(document, period2, DayOf(period1), DayOf(period2 - 1));
    std::vector<std::string> lines{std::string(kCurrencyHeader)};
    // Rows are written oldest first, with time 000000 and volume 0.
    for (const Bar& bar : chart.bars) {
        lines.push_back(pair + "," + std::string(1, PeriodicityLetter(periodicity)) + "," +
                        std::to_string(bar.date) + ",000000," + Price(bar.open) + "," + Price(bar.high) +
                        "," + Price(bar.low) + "," + Price(bar.close) + ",0");
    }
    return lines;
}

std::vector<std::string> TranslateRecentQuote(const std::string& body, int status,
                                              const std::string& symbol) {
    // A line of N/A fields, given whenever no usable price can be read.
    const std::string unusable = "\"" + symbol + "\",N/A,\"N/A\",N/A,N/A,N/A,N/A,N/A";
    // Unlike the other translations, a body that is not JSON gives the N/A line here instead of
    // throwing.
    const json document = json::parse(body, nullptr, false);
    if (document.is_discarded() || IsUnknownSymbol(document, status))
        return {unusable};
    // No window is applied here: every priced bar of the answer is read.
    const Chart chart = ReadChart(document, 0, 0, 0);
    if (chart.meta == nullptr)
        return {unusable};
    const auto price = NumberOf(Member(*chart.meta, "regularMarketPrice"));
    const auto time = WholeNumber(NumberOf(Member(*chart.meta, "regularMarketTime")), kTimeLimit);
    // A missing, non-positive or timeless price makes the answer unusable.
    if (!price || *price <= 0 || !time)
        return {unusable};
    const DateNumber date = DayOf(*time + chart.gmtOffset);
    // The open starts at the meta price and is replaced by the open of that day's bar where one
    // exists.
    double open = *price;
    double high = NumberOf(Member(*chart.meta, "regularMarketDayHigh")).value_or(*price);
    double low = NumberOf(Member(*chart.meta, "regularMarketDayLow")).value_or(*price);
    std::int64_t volume = std::max<std::int64_t>(
        0, WholeNumber(NumberOf(Member(*chart.meta, "regularMarketVolume")), kVolumeLimit).value_or(0));
    std::optional<double> previous = NumberOf(Member(*chart.meta, "previousClose"));
    // The day's bar widens the meta's high and low and can raise the volume. The close of an
    // earlier bar, the latest one since bars run oldest first, overrides the meta's previousClose.
    for (const Bar& bar : chart.bars) {
        if (bar.date == date) {
            open = bar.open;
            high = std::max(high, bar.high);
            low = std::min(low, bar.low);
            volume = std::max(volume, bar.volume);
        } else if (bar.date < date) {
            previous = bar.close;
        }
    }
    // chartPreviousClose is used only when neither previousClose nor an earlier bar gives one.
    if (!previous)
        previous = NumberOf(Member(*chart.meta, "chartPreviousClose"));
    // With no previous close at all, the change is reported as 0.
    const double change = previous ? *price - *previous : 0.0;
    const auto day = ToCalendarDate(date);
    std::string slashDate = "N/A";
    // The date is written as month/day/year without leading zeros, for example 1/2/2024. It stays
    // N/A when the date number does not convert.
    if (day) {
        slashDate = std::to_string(static_cast<unsigned>(day->month())) + "/" +
                    std::to_string(static_cast<unsigned>(day->day())) + "/" +
                    std::to_string(static_cast<int>(day->year()));
    }
    return {"\"" + symbol + "\"," + Price(*price) + ",\"" + slashDate + "\"," + Price(change) + "," +
            Price(open) + "," + Price(high) + "," + Price(low) + "," + std::to_string(volume)};
}

ChartApiTransport::ChartApiTransport(HttpTransport& real, std::chrono::milliseconds minInterval, Sleep sleep)
    : real_(real)
    , pacer_(minInterval, std::move(sleep)) {}

std::unique_ptr<HttpSession> ChartApiTransport::OpenSession(std::string_view userAgent) {
    return std::make_unique<ChartApiSession>(*this, userAgent);
}

// Blocks until the pacer allows the next chart call.
void ChartApiTransport::Pace() {
    pacer_.Pace();
}

} // namespace tessaly
