// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"
#include "core/sources/quotesource.h"
#include "core/sources/sourcefetch.h"
#include "core/sources/sourcehooks.h"
#include "core/sources/sourcesettings.h"

#include <memory>
#include <string>

namespace tessaly {

// Where the CSV source sends its requests: plain http(s) base URLs that the request forms of
// quoterequests.h are appended to.
struct CsvAddresses {
    std::string history;     // "table.csv?..."
    std::string recentQuote; // "d/quotes.csv?..." and the quote page "q?s=..."
    std::string pair;        // the currency server's "FOREXQUOTE.txt?..."
};

// A service that answers the old CSV requests. The recent quote of an index whose answer is
// unusable comes from the quote page instead.
class CsvSource final : public QuoteSource {
public:
    // The agent name the CSV services know the program by.
    static constexpr std::string_view kUserAgent = "MySession";

    CsvSource(HttpTransport& transport, CsvAddresses addresses, const SourceSettings& settings,
              SourceHooks hooks = {});

    std::string_view Name() const override { return "csv"; }
    Fetched<std::vector<Bar>> History(std::string_view symbol, std::chrono::year_month_day first,
                                      std::chrono::year_month_day last, Periodicity periodicity) override;
    Fetched<Bar> RecentQuote(std::string_view symbol) override;
    Fetched<std::vector<Bar>> Pair(std::string_view pair, std::chrono::year_month_day first,
                                   std::chrono::year_month_day last, Periodicity periodicity) override;

private:
    Fetched<SourceReply> Send(const std::string& base, const std::string& request);
    Fetched<Bar> QuotePage(std::string_view symbol);

    HttpTransport& transport_;
    std::unique_ptr<HttpSession> session_;
    CsvAddresses addresses_;
    SourceSettings settings_;
    SourceHooks hooks_;
};

} // namespace tessaly
