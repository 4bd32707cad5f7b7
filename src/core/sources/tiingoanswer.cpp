// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/tiingoanswer.h"

#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/sources/sourcefetch.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace tessaly {

namespace {

using nlohmann::json;

SourceError Bad(std::string detail) {
    return SourceError{.kind = SourceErrorKind::BadAnswer, .detail = std::move(detail)};
}

std::optional<double> NumberOf(const json& object, const char* name) {
    const auto found = object.find(name);
    // A missing key, a null or a string gives nullopt, as does an infinite or NaN number below.
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<std::chrono::year_month_day> DateOf(const json& object) {
    const auto found = object.find("date");
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    const std::string text = found->get<std::string>();
    // Only the first ten characters are read, so the time part after the date is dropped with no
    // time-zone shift.
    const std::string_view day = std::string_view(text).substr(0, 10);
    if (!IsIsoDate(day))
        return std::nullopt;
    // The ISO day goes through the stored date form to become a year_month_day.
    return ReadStoredDate(IsoDateToStored(day));
}

// The answer of an unknown ticker: {"detail": "Error: Ticker 'X' not found"}.
bool SaysNotFound(const json& document) {
    if (!document.is_object())
        return false;
    const auto detail = document.find("detail");
    // Any string detail containing "not found" counts, whatever ticker it names.
    return detail != document.end() && detail->is_string() &&
           detail->get<std::string>().find("not found") != std::string::npos;
}

} // namespace

Fetched<std::vector<Bar>> ReadTiingoPrices(std::string_view body) {
    // Parsing without exceptions: a body that is not JSON yields a discarded value instead of
    // throwing.
    const json document = json::parse(WithoutByteOrderMark(body), nullptr, false);
    if (document.is_discarded())
        return Bad("the answer is not JSON");
    // The not-found object is checked before the array test, since as an object it would otherwise
    // read as BadAnswer.
    if (SaysNotFound(document))
        return SourceError{.kind = SourceErrorKind::NotFound};
    if (!document.is_array())
        return Bad("the answer is not a list of prices");
    std::vector<Bar> bars;
    for (const json& row : document) {
        if (!row.is_object())
            return Bad("the answer is not a list of prices");
        const auto date = DateOf(row);
        if (!date)
            return Bad("a price has no date");
        const auto open = NumberOf(row, "open");
        const auto high = NumberOf(row, "high");
        const auto low = NumberOf(row, "low");
        const auto close = NumberOf(row, "close");
        // A row missing any of the four prices is skipped rather than failing the answer.
        if (!open || !high || !low || !close)
            continue;
        // A missing adjClose takes the close; a missing volume reads as 0, and a negative or
        // fractional one becomes kNoWholeVolume.
        bars.push_back(Bar{*date, *open, *high, *low, *close, NumberOf(row, "adjClose").value_or(*close),
                           WholeVolume(NumberOf(row, "volume").value_or(0))});
    }
    return bars;
}

} // namespace tessaly
