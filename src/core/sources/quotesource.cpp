// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/quotesource.h"

#include <algorithm>

namespace tessaly {

void DateByPeriod(std::vector<Bar>& bars, Periodicity periodicity) {
    // Daily bars keep the day the source sent, so the per-bar PeriodStart pass is skipped.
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
        // Only a status of 500 or more names the number; a transient failure without one, such as
        // a reset connection or a time-out, shows its detail instead.
        return error.status >= 500 ? "server error " + std::to_string(error.status) : withDetail("transient");
    case SourceErrorKind::Network:
        return withDetail("network");
    case SourceErrorKind::BadAnswer:
        return withDetail("bad answer");
    // Cancelled falls out of the switch to the final return, which also catches any value outside
    // the listed kinds.
    case SourceErrorKind::Cancelled:
        break;
    }
    return "cancelled";
}

std::chrono::milliseconds QuoteSource::RequestTimeLimit(std::chrono::milliseconds own) const {
    // A time left of zero or less means no budget was set, so the source's own limit stands;
    // otherwise the shorter one wins, e.g. own 60 s with 12 s left gives 12 s, and an own limit of
    // 0 gives the time left.
    if (timeLeft_.count() <= 0)
        return own;
    return own.count() > 0 ? std::min(own, timeLeft_) : timeLeft_;
}

} // namespace tessaly
