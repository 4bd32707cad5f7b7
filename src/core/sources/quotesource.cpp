// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/quotesource.h"

#include <algorithm>

namespace tessaly {

std::int64_t WholeVolume(double value) {
    constexpr double kLargest = 9e15; // exact in a double
    if (!(value >= 0 && value <= kLargest))
        return kNoWholeVolume;
    // In this range the conversion drops exactly the fraction.
    const auto whole = static_cast<std::int64_t>(value);
    return static_cast<double>(whole) == value ? whole : kNoWholeVolume;
}

void DateByPeriod(std::vector<Bar>& bars, Periodicity periodicity) {
    if (periodicity == Periodicity::Daily)
        return;
    for (Bar& bar : bars)
        bar.date = PeriodStart(bar.date, periodicity);
}

std::string ReasonText(const SourceError& error) {
    const auto withDetail = [&error](std::string_view reason) {
        std::string text(reason);
        return error.detail.empty() ? text : text + ": " + error.detail;
    };
    switch (error.kind) {
    case SourceErrorKind::NotFound:
        return "not found";
    case SourceErrorKind::RateLimited:
        return "rate limited";
    case SourceErrorKind::Transient:
        return error.status >= 500 ? "server error " + std::to_string(error.status) : withDetail("transient");
    case SourceErrorKind::Network:
        return withDetail("network");
    case SourceErrorKind::BadAnswer:
        return withDetail("bad answer");
    case SourceErrorKind::Cancelled:
        break;
    }
    return "cancelled";
}

std::chrono::milliseconds QuoteSource::RequestTimeLimit(std::chrono::milliseconds own) const {
    if (timeLeft_.count() <= 0)
        return own;
    return own.count() > 0 ? std::min(own, timeLeft_) : timeLeft_;
}

} // namespace tessaly
