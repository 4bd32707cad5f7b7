// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/periodicity.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tessaly {

// One request of the download engine to a quote source.
struct QuoteRequest {
    enum class Form { Historical, Currency, RecentQuote, QuotePage };
    Form form = Form::Historical;
    std::string symbol;
    // The range and periodicity of a historical or currency request.
    std::chrono::year_month_day first{};
    std::chrono::year_month_day last{};
    Periodicity periodicity = Periodicity::Daily;
};

// The requests as the CSV quote service and the currency server take them: paths with their
// queries, to be appended to the endpoint's base URL.
std::string RequestText(const QuoteRequest& request);

// A symbol with a "$" anywhere is a currency pair.
bool IsCurrencyPair(std::string_view symbol);
// The pair of a currency symbol: its last six characters in upper case.
std::string CurrencyPairOf(std::string_view symbol);
// The "&em=" key of a pair the currency server knows; empty for any other pair.
std::string_view CurrencyPairKey(std::string_view pair);

// The symbol as it goes into a query: RFC 3986 unreserved characters stay, every other byte is %XX.
std::string PercentEncode(std::string_view text);

std::string HistoricalRequest(std::string_view symbol, std::chrono::year_month_day first,
                              std::chrono::year_month_day last, Periodicity periodicity);
std::string CurrencyRequest(std::string_view symbol, std::chrono::year_month_day first,
                            std::chrono::year_month_day last, Periodicity periodicity);
std::string RecentQuoteRequest(std::string_view symbol);
std::string QuotePageRequest(std::string_view symbol);

// The base URL followed by the request, with one "/" between them.
std::string JoinUrl(std::string_view base, std::string_view request);

} // namespace tessaly
