// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/result.h"
#include "core/datafile/periodicity.h"
#include "core/net/unreachableserver.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

// One bar of a price history, dated with the trading day in the exchange's own time zone. Prices
// are the source's values as sent; cleaning them up (NaN, negative, high below low, duplicates,
// order) is the engine's job, so that every source is held to the same rules.
struct Bar {
    std::chrono::year_month_day date{};
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    // The close adjusted for splits and dividends; the close itself where the source has none.
    double adjustedClose = 0;
    // 0 where the source has none; kNoWholeVolume where it sent one that is no whole number of zero
    // or more, which the engine does not store.
    std::int64_t volume = 0;

    bool operator==(const Bar&) const = default;
};

inline constexpr std::int64_t kNoWholeVolume = -1;

// The volume of a bar from the number an answer gives: kNoWholeVolume for one that is negative, has a
// fraction or lies beyond what a double counts exactly.
// Inline, as an answer's reading calls it for every bar.
inline std::int64_t WholeVolume(double value) {
    constexpr double kLargest = 9e15; // exact in a double
    if (!(value >= 0 && value <= kLargest))
        return kNoWholeVolume;
    // In this range the conversion drops exactly the fraction.
    const auto whole = static_cast<std::int64_t>(value);
    return static_cast<double>(whole) == value ? whole : kNoWholeVolume;
}

// Dates each bar of an answer at a periodicity by the start of its period (see PeriodStart): a
// service that dates a week by its last trading day and one that dates it by its first give the
// same file.
void DateByPeriod(std::vector<Bar>& bars, Periodicity periodicity);

// Why a source could not give what was asked.
enum class SourceErrorKind {
    NotFound,    // the source does not know the symbol
    RateLimited, // the source asks to slow down (HTTP 429); see SourceError::retryAfter
    Transient,   // a passing trouble: a 5xx status, a reset connection, a time-out
    Network,     // no conversation with the server: DNS, connect, TLS, no server configured
    BadAnswer,   // an answer that does not read as a whole: a page of HTML, a cut line, binary
    Cancelled,   // the user or a signal stopped the run while the request was under way
};

struct SourceError {
    SourceErrorKind kind = SourceErrorKind::BadAnswer;
    // What went wrong in a few words for the report and the log ("could not resolve host
    // query1.example.com", "line 3 is not a date and prices"); never carries a user's token.
    std::string detail{};
    // The HTTP status when the server answered with one, else 0.
    int status = 0;
    // How long the server asked to wait before the next request (a Retry-After header).
    std::optional<std::chrono::seconds> retryAfter{};
    // The server no conversation could begin with (its name not known, the connection refused);
    // nullopt for every other error.
    std::optional<UnreachableServer> unreachable{};

    bool operator==(const SourceError&) const = default;
};

// The reason a report and the command line give for an error: "not found", "rate limited",
// "server error 503", "network: could not resolve host", "bad answer: ...", "cancelled".
std::string ReasonText(const SourceError& error);

// What a source gives back: the value asked for, or the reason there is none.
template <typename T>
using Fetched = Result<T, SourceError>;

// A service that answers price histories. Each request is independent; an implementation paces
// its own requests when its service asks for it. Every function blocks until the answer is read.
class QuoteSource {
public:
    virtual ~QuoteSource() = default;

    // The name the report and the command line give the source: "chart", "tiingo", "csv".
    virtual std::string_view Name() const = 0;

    // The bars of a security from first to last (both included) at the periodicity, in the order
    // the source sends them. An empty vector when the range holds no bar. Weekly and monthly bars
    // are dated as the library dates them (see PeriodStart), whatever day the service gives them.
    virtual Fetched<std::vector<Bar>> History(std::string_view symbol, std::chrono::year_month_day first,
                                              std::chrono::year_month_day last, Periodicity periodicity) = 0;

    // The latest quote of a security: the bar of its last trading day, possibly still open, with
    // the last price as its close and adjusted close.
    virtual Fetched<Bar> RecentQuote(std::string_view symbol) = 0;

    // The bars of a currency pair ("EURUSD"): prices of one unit of the first currency in the second.
    // A source that has no currency prices answers NotFound.
    virtual Fetched<std::vector<Bar>> Pair(std::string_view pair, std::chrono::year_month_day first,
                                           std::chrono::year_month_day last, Periodicity periodicity) = 0;

    // What the security being asked for has left of its time budget: each request from now on is
    // given up when it takes longer than that, or than the source's own limit where that is
    // shorter. Zero leaves the source's own limit alone.
    void SetTimeLeft(std::chrono::milliseconds left) { timeLeft_ = left; }

protected:
    // The time limit of the next request: `own`, or the time left when that is shorter.
    std::chrono::milliseconds RequestTimeLimit(std::chrono::milliseconds own) const;

private:
    std::chrono::milliseconds timeLeft_{0};
};

} // namespace tessaly
