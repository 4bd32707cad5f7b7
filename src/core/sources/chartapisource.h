// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"
#include "core/sources/chartapiaddress.h"
#include "core/sources/quoterequests.h"
#include "core/sources/requestpacer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One request of the engine in the chart API's terms.
struct ChartApiCall {
    QuoteRequest::Form form = QuoteRequest::Form::Historical;
    // The chart API URL to send; empty when there is nothing to send (the quote page, a range that
    // ends before it starts).
    std::string url;
    std::string symbol; // the symbol as the answer lines carry it (the pair for a currency request)
    Periodicity periodicity = Periodicity::Daily;
    std::int64_t period1 = 0; // Unix seconds: midnight UTC of the from date
    std::int64_t period2 = 0; // the end of the end date's day
};

// The chart API call of a request to a base URL that starts with kChartApiPrefix; nullopt when the
// request's dates are no calendar dates. `now` (Unix seconds) bounds the recent quote's window.
std::optional<ChartApiCall> ChartCallFor(std::string_view base, const QuoteRequest& request,
                                         std::int64_t now);

// Translates the chart API's JSON answer into the answer lines of each request form. `status` is
// the HTTP status of the chart answer. A historical or currency body that is not JSON throws
// HttpError (a passing trouble); a recent quote without a price is the "N/A" line.
std::vector<std::string> TranslateHistorical(const std::string& body, int status, std::int64_t period1,
                                             std::int64_t period2);
std::vector<std::string> TranslateCurrency(const std::string& body, int status, const std::string& pair,
                                           Periodicity periodicity, std::int64_t period1,
                                           std::int64_t period2);
std::vector<std::string> TranslateRecentQuote(const std::string& body, int status, const std::string& symbol);

// Answers the engine's requests: a request to a base URL that starts with kChartApiPrefix is
// translated into a chart API call on the real transport, sent with a browser-like agent and paced
// so that two calls are at least `minInterval` apart; any other request goes to the real transport
// as the CSV service's URL. Its sessions take the requests through QuoteRequestSession.
class ChartApiTransport final : public HttpTransport {
public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    ChartApiTransport(HttpTransport& real, std::chrono::milliseconds minInterval, Sleep sleep = {});
    std::unique_ptr<HttpSession> OpenSession(std::string_view userAgent) override;

    // Waits until the next chart API call may go out, and notes that it goes now.
    void Pace();
    HttpTransport& Real() { return real_; }

private:
    HttpTransport& real_;
    RequestPacer pacer_;
};

} // namespace tessaly
