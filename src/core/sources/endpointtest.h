// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessaly {

enum class EndpointKind { Historical, Quote, Currency };

// Asks the source at `base` (the chart source for an address with the chart prefix, else the CSV
// source) for the last ten days of a symbol or pair, or for its recent quote, and returns one line
// that tells what came back or the reason there is none. For the settings' Test buttons; a request
// under way is given up once `cancelled` says so.
std::string TestEndpoint(HttpTransport& transport, EndpointKind kind, std::string_view base,
                         std::string_view symbol, std::function<bool()> cancelled = {});

} // namespace tessaly
