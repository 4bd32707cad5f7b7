// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/endpoints.h"
#include "core/sources/quotesource.h"
#include "core/sources/sourcehooks.h"
#include "core/sources/sourcesettings.h"

#include <memory>

namespace tessaly {

class HttpTransport;

// The source of a kind, speaking through the transport to the addresses of the endpoints: the chart
// source to the hosts without their chart prefix, paced by Endpoints::minRequestIntervalMs; the CSV
// source to the hosts as they are; the Tiingo source to Endpoints::tiingoHost with the settings'
// token. Each request runs under the settings' time and size limits. The hooks take the sources'
// log notes and tell them when the run is being stopped.
std::unique_ptr<QuoteSource> MakeQuoteSource(SourceKind kind, const Endpoints& endpoints,
                                             const SourceSettings& settings, HttpTransport& transport,
                                             SourceHooks hooks = {});

// The settings' source and, when they name one, its fallback.
struct QuoteSources {
    std::unique_ptr<QuoteSource> source;
    std::unique_ptr<QuoteSource> fallback;
};
QuoteSources MakeQuoteSources(const Endpoints& endpoints, const SourceSettings& settings,
                              HttpTransport& transport, const SourceHooks& hooks = {});

} // namespace tessaly
