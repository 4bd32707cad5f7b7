// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/sourcefactory.h"

#include "core/sources/chartsource.h"
#include "core/sources/csvsource.h"
#include "core/sources/tiingosource.h"

#include <utility>

namespace tessaly {

namespace {

std::string WithoutChartPrefix(std::string_view url) {
    // An address without the prefix is passed on unchanged.
    if (url.starts_with(kChartApiPrefix))
        url.remove_prefix(kChartApiPrefix.size());
    return std::string(url);
}

} // namespace

// The kind picks the class; endpoints give the addresses, while settings and hooks are passed to
// the source.
std::unique_ptr<QuoteSource> MakeQuoteSource(SourceKind kind, const Endpoints& endpoints,
                                             const SourceSettings& settings, HttpTransport& transport,
                                             SourceHooks hooks) {
    switch (kind) {
    case SourceKind::Chart:
        // Only the chart source is paced, with the interval the endpoints give in milliseconds;
        // its three hosts lose the chart prefix.
        return std::make_unique<ChartSource>(transport,
                                             ChartAddresses{WithoutChartPrefix(endpoints.historicalHost),
                                                            WithoutChartPrefix(endpoints.quoteHost),
                                                            WithoutChartPrefix(endpoints.currencyHost)},
                                             std::chrono::milliseconds(endpoints.minRequestIntervalMs),
                                             settings, std::move(hooks));
    case SourceKind::Csv:
        // The CSV source gets the three host addresses exactly as the endpoints hold them.
        return std::make_unique<CsvSource>(
            transport, CsvAddresses{endpoints.historicalHost, endpoints.quoteHost, endpoints.currencyHost},
            settings, std::move(hooks));
    case SourceKind::Tiingo:
        // Tiingo falls through to the return after the switch, which also catches a kind outside
        // the enum, so every call returns a source.
        break;
    }
    return std::make_unique<TiingoSource>(transport, endpoints.tiingoHost, settings, std::move(hooks));
}

QuoteSources MakeQuoteSources(const Endpoints& endpoints, const SourceSettings& settings,
                              HttpTransport& transport, const SourceHooks& hooks) {
    QuoteSources sources;
    // Both sources share the transport and get their own copy of the hooks, and both are built
    // from the same endpoints and settings.
    sources.source = MakeQuoteSource(settings.source, endpoints, settings, transport, hooks);
    // A fallback is built only when the settings name one; otherwise `sources.fallback` stays
    // null.
    if (settings.fallback)
        sources.fallback = MakeQuoteSource(*settings.fallback, endpoints, settings, transport, hooks);
    return sources;
}

} // namespace tessaly
