// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/chartanswer.h"

#include "core/sources/shortestprice.h"
#include "core/sources/sourcefetch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessaly {

namespace {

using nlohmann::json;

constexpr double kTimeLimit = 1e11; // Unix seconds, some thousand years either way
// Offsets within one day, 86400 seconds, either way are accepted; beyond that WholeNumber gives
// nullopt and the offset becomes 0.
constexpr double kOffsetLimit = 86400;
constexpr std::string_view kNotFound = "Not Found";

// Gives null for a non-object or a missing name, so lookups can be chained without checks between
// them.
const json* Member(const json& object, const char* name) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

const json* FirstOf(const json* array) {
    return array != nullptr && array->is_array() && !array->empty() ? &array->front() : nullptr;
}

// Rejects values that are not numbers or not finite; integer JSON values are read as double.
std::optional<double> NumberOf(const json* value) {
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<double> NumberAt(const json* array, std::size_t index) {
    if (array == nullptr || !array->is_array() || index >= array->size())
        return std::nullopt;
    return NumberOf(&(*array)[index]);
}

// Only a finite number reaches FromFloatPrice; any gap in the column gives nullopt.
std::optional<double> PriceAt(const json* array, std::size_t index) {
    const auto value = NumberAt(array, index);
    return value ? std::optional(FromFloatPrice(*value)) : std::nullopt;
}

// Whole numbers within what a moment or a volume can be; nullopt beyond.
std::optional<std::int64_t> WholeNumber(std::optional<double> value, double limit) {
    // The bound is checked before the cast, so the value fits in int64; the cast truncates toward
    // zero, so 1700000000.9 becomes 1700000000.
    if (!value || *value < -limit || *value > limit)
        return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

// A missing volume is 0.
std::int64_t VolumeOf(std::optional<double> value) {
    return value ? WholeVolume(*value) : 0;
}

// The chart's one result, or the error of an answer that holds none.
struct ChartResult {
    // Null when the answer carried an error other than Not Found; BarsOf then yields no bars.
    const json* result = nullptr;
    ExchangeZone zone;
};

Fetched<ChartResult> ResultOf(const json& document, int status, ExchangeCalendar& calendar) {
    const json* chart = Member(document, "chart");
    if (chart == nullptr)
        return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "the answer holds no chart"};
    // An error whose code is missing, not a string, or "Not Found" becomes NotFound with the HTTP
    // status; any other string code gives an empty result, not an error.
    if (const json* error = Member(*chart, "error"); error != nullptr && !error->is_null()) {
        const json* code = Member(*error, "code");
        if (code == nullptr || !code->is_string() || code->get<std::string>() == kNotFound)
            return SourceError{.kind = SourceErrorKind::NotFound, .status = status};
        return ChartResult{};
    }
    const json* result = FirstOf(Member(*chart, "result"));
    if (result == nullptr || !result->is_object())
        return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "the answer holds no chart result"};
    const json* meta = Member(*result, "meta");
    const json* zoneName = meta != nullptr ? Member(*meta, "exchangeTimezoneName") : nullptr;
    // A missing or out-of-range gmtoffset becomes 0; a value of -18000 is kept as it is.
    const std::int64_t offset =
        meta != nullptr ? WholeNumber(NumberOf(Member(*meta, "gmtoffset")), kOffsetLimit).value_or(0) : 0;
    const std::string name = zoneName != nullptr && zoneName->is_string() ? zoneName->get<std::string>() : "";
    // The zone comes from the calendar by name and offset; an empty name is passed when meta lacks
    // one.
    return ChartResult{result, calendar.Zone(name, offset)};
}

// The caller's `document` owns the JSON that ChartResult.result points into, so it must outlive
// the result.
Fetched<ChartResult> ParseChart(std::string_view body, int status, ExchangeCalendar& calendar,
                                json& document) {
    // With exceptions off, malformed JSON yields a discarded value instead of throwing.
    document = json::parse(WithoutByteOrderMark(body), nullptr, false);
    if (document.is_discarded())
        return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = "the answer is not JSON"};
    return ResultOf(document, status, calendar);
}

// The columns of the result's bars.
struct Columns {
    const json* times = nullptr;
    const json* opens = nullptr;
    const json* highs = nullptr;
    const json* lows = nullptr;
    const json* closes = nullptr;
    const json* volumes = nullptr;
    const json* adjustedCloses = nullptr;
};

// Any column stays null when its member is missing; only the first quote entry and the first
// adjclose entry are read.
Columns ColumnsOf(const json& result) {
    Columns columns;
    columns.times = Member(result, "timestamp");
    const json* indicators = Member(result, "indicators");
    const json* quote = indicators != nullptr ? FirstOf(Member(*indicators, "quote")) : nullptr;
    const json* adjusted = indicators != nullptr ? FirstOf(Member(*indicators, "adjclose")) : nullptr;
    if (quote != nullptr) {
        columns.opens = Member(*quote, "open");
        columns.highs = Member(*quote, "high");
        columns.lows = Member(*quote, "low");
        columns.closes = Member(*quote, "close");
        columns.volumes = Member(*quote, "volume");
    }
    columns.adjustedCloses = adjusted != nullptr ? Member(*adjusted, "adjclose") : nullptr;
    return columns;
}

// Bar `index`, nullopt when its moment or any of its prices is missing.
std::optional<Bar> BarAt(const Columns& columns, std::size_t index, const ExchangeZone& zone,
                         std::int64_t& time) {
    // A null or non-numeric entry in any of these five columns drops the bar; adjusted close and
    // volume have fallbacks instead.
    const auto moment = WholeNumber(NumberAt(columns.times, index), kTimeLimit);
    const auto open = PriceAt(columns.opens, index);
    const auto high = PriceAt(columns.highs, index);
    const auto low = PriceAt(columns.lows, index);
    const auto close = PriceAt(columns.closes, index);
    if (!moment || !open || !high || !low || !close)
        return std::nullopt;
    // `time` is written only for a bar that is returned; the caller checks it against period2 in
    // Unix seconds.
    time = *moment;
    return Bar{.date = ExchangeCalendar::DayOf(zone, *moment),
               .open = *open,
               .high = *high,
               .low = *low,
               .close = *close,
               .adjustedClose = PriceAt(columns.adjustedCloses, index).value_or(*close),
               .volume = VolumeOf(NumberAt(columns.volumes, index))};
}

std::vector<Bar> BarsOf(const ChartResult& chart, const ChartWindow* window) {
    std::vector<Bar> bars;
    if (chart.result == nullptr)
        return bars;
    const Columns columns = ColumnsOf(*chart.result);
    // Without a timestamp array there are no bars, even when the price columns are present.
    if (columns.times == nullptr || !columns.times->is_array())
        return bars;
    // Bars are taken in timestamp order; one dated before the last kept bar is dropped, so the
    // result stays strictly ascending by date without any sorting.
    for (std::size_t i = 0; i < columns.times->size(); ++i) {
        std::int64_t time = 0;
        const auto bar = BarAt(columns, i, chart.zone, time);
        if (!bar)
            continue;
        // A bar is dropped when its moment is at or after period2, or its day falls outside
        // first..last.
        if (window != nullptr &&
            (time >= window->period2 || bar->date < window->first || bar->date > window->last))
            continue;
        // Two bars of one day (the day's bar and a live one): the later holds the newer prices.
        if (!bars.empty() && bars.back().date == bar->date)
            bars.back() = *bar;
        else if (bars.empty() || bars.back().date < bar->date)
            bars.push_back(*bar);
    }
    return bars;
}

} // namespace

Fetched<std::vector<Bar>> ReadChartHistory(std::string_view body, int status, const ChartWindow& window,
                                           ExchangeCalendar& calendar) {
    json document;
    // An unparsable answer, a missing chart or a Not Found error comes back as the error.
    const Fetched<ChartResult> chart = ParseChart(body, status, calendar, document);
    if (!chart)
        return chart.Error();
    return BarsOf(chart.Value(), &window);
}

Fetched<Bar> ReadChartRecentQuote(std::string_view body, int status, ExchangeCalendar& calendar) {
    json document;
    const Fetched<ChartResult> chart = ParseChart(body, status, calendar, document);
    if (!chart)
        return chart.Error();
    const SourceError unusable{.kind = SourceErrorKind::BadAnswer,
                               .detail = "the answer holds no recent price"};
    // A chart error other than Not Found leaves no result, and ends here as an unusable answer.
    const json* meta = chart.Value().result != nullptr ? Member(*chart.Value().result, "meta") : nullptr;
    if (meta == nullptr)
        return unusable;
    const auto price = NumberOf(Member(*meta, "regularMarketPrice"));
    const auto time = WholeNumber(NumberOf(Member(*meta, "regularMarketTime")), kTimeLimit);
    // The price must be positive; a missing day high or low falls back to the price itself below.
    if (!price || *price <= 0 || !time)
        return unusable;
    // Built from meta alone, the quote is a flat bar: open, close and adjusted close all equal the
    // market price.
    Bar quote{.date = ExchangeCalendar::DayOf(chart.Value().zone, *time),
              .open = FromFloatPrice(*price),
              .high = FromFloatPrice(NumberOf(Member(*meta, "regularMarketDayHigh")).value_or(*price)),
              .low = FromFloatPrice(NumberOf(Member(*meta, "regularMarketDayLow")).value_or(*price)),
              .close = FromFloatPrice(*price),
              .adjustedClose = FromFloatPrice(*price),
              .volume = VolumeOf(NumberOf(Member(*meta, "regularMarketVolume")))};
    // Bars of the quote's day refine it: the open comes from the bar, while high, low and volume
    // widen to cover both; the close stays the market price. With price 101, a day high of 102 and
    // a bar high of 103, the high becomes 103.
    for (const Bar& bar : BarsOf(chart.Value(), nullptr)) {
        if (bar.date == quote.date) {
            quote.open = bar.open;
            quote.high = std::max(quote.high, bar.high);
            quote.low = std::min(quote.low, bar.low);
            quote.volume = std::max(quote.volume, bar.volume);
        }
    }
    return quote;
}

} // namespace tessaly
