// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/endpoints.h"
#include "core/sources/quotesource.h"
#include "core/sources/sourcesettings.h"

#include <memory>

namespace tessaly {

class HttpTransport;

// The source of a kind, speaking through the transport to the addresses of the endpoints.
std::unique_ptr<QuoteSource> MakeQuoteSource(SourceKind kind, const Endpoints& endpoints,
                                             const SourceSettings& settings, HttpTransport& transport);

} // namespace tessaly
