// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barrecords.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tessaly {

namespace {

// The digits after the decimal point of a number's text.
int DecimalsOf(std::string_view text) {
    const auto point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// A price with a fixed number of decimals, as "%.*f" writes it.
std::string FixedText(double value, int decimals) {
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer.data(), result.ptr) : std::string{};
}

std::string JoinRecord(const Bar& bar, const std::array<std::string, 4>& prices,
                       const std::string& adjusted) {
    std::string record = StoredText(bar.date);
    for (const std::string& price : prices)
        record += "," + price;
    record += "," + FormatInteger(bar.volume);
    record += "," + adjusted;
    return record;
}

// The record of a bar rescaled to adjusted prices; nothing when the bar needs no rescaling.
std::optional<std::string> RescaledRecord(const Bar& bar) {
    if (!IsPositive(bar.adjustedClose) || bar.close == bar.adjustedClose)
        return std::nullopt;
    const double factor = bar.adjustedClose / bar.close;
    const std::string adjusted = PriceText(bar.adjustedClose);
    const int decimals = std::max(2, DecimalsOf(adjusted));
    return JoinRecord(bar,
                      {FixedText(bar.open * factor, decimals), FixedText(bar.high * factor, decimals),
                       FixedText(bar.low * factor, decimals), FixedText(bar.adjustedClose, decimals)},
                      adjusted);
}

} // namespace

bool IsPositive(double value) {
    return std::isfinite(value) && value > 0;
}

bool IsUsableBar(const Bar& bar) {
    return bar.date.ok() && IsPositive(bar.open) && IsPositive(bar.high) && IsPositive(bar.low) &&
           IsPositive(bar.close) && bar.high >= bar.low && !std::isnan(bar.adjustedClose);
}

std::string PriceText(double value) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer.data(), result.ptr) : std::string{};
}

int CleanBars(std::vector<Bar>& bars) {
    const auto size = bars.size();
    std::erase_if(bars, [](const Bar& bar) { return !IsUsableBar(bar); });
    const auto dropped = static_cast<int>(size - bars.size());
    std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.date < b.date; });
    // Of the bars of one date the last one sent wins: a service corrects a day by sending it again.
    std::vector<Bar> kept;
    kept.reserve(bars.size());
    for (Bar& bar : bars) {
        if (!kept.empty() && kept.back().date == bar.date)
            kept.back() = bar;
        else
            kept.push_back(bar);
    }
    bars = std::move(kept);
    return dropped;
}

std::string RecordOf(const Bar& bar) {
    return JoinRecord(bar,
                      {PriceText(bar.open), PriceText(bar.high), PriceText(bar.low), PriceText(bar.close)},
                      PriceText(bar.adjustedClose));
}

BarRecords RecordsOfBars(const std::vector<Bar>& bars) {
    BarRecords read;
    read.records.reserve(bars.size());
    for (const Bar& bar : bars) {
        std::optional<std::string> rescaled = RescaledRecord(bar);
        read.rescaled = read.rescaled || rescaled.has_value();
        read.records.push_back(rescaled ? std::move(*rescaled) : RecordOf(bar));
    }
    return read;
}

} // namespace tessaly
