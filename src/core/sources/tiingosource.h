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

// Tiingo's daily prices with the user's own token ("tiingo/daily/SYMBOL/prices"). The token goes in
// an "Authorization: Token ..." header only, never in a URL or an error's text. Tiingo has no
// currency pairs in this source: Pair answers NotFound.
class TiingoSource final : public QuoteSource {
public:
    // `base` is Tiingo's API address (Endpoints::tiingoHost).
    TiingoSource(HttpTransport& transport, std::string base, const SourceSettings& settings,
                 SourceHooks hooks = {});

    std::string_view Name() const override { return "tiingo"; }
    Fetched<std::vector<Bar>> History(std::string_view symbol, std::chrono::year_month_day first,
                                      std::chrono::year_month_day last, Periodicity periodicity) override;
    // The last bar of the last ten days.
    Fetched<Bar> RecentQuote(std::string_view symbol) override;
    Fetched<std::vector<Bar>> Pair(std::string_view pair, std::chrono::year_month_day first,
                                   std::chrono::year_month_day last, Periodicity periodicity) override;

    // "tiingo/daily/SYMBOL/prices?startDate=...&endDate=...&resampleFreq=daily|weekly|monthly".
    static std::string PricesRequest(std::string_view symbol, std::chrono::year_month_day first,
                                     std::chrono::year_month_day last, Periodicity periodicity);

private:
    Fetched<SourceReply> Send(const std::string& request);

    HttpTransport& transport_;
    std::unique_ptr<HttpSession> session_;
    std::string base_;
    SourceSettings settings_;
    SourceHooks hooks_;
};

} // namespace tessaly
