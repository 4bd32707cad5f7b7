// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/endpoints.h"

#include "core/sources/chartapiaddress.h"

#include <algorithm>

namespace tessaly {

namespace {

// A missing value is written with its default first, so it appears in the settings file; the read
// that follows then returns the stored value.
std::string LoadOne(Profile& profile, std::string_view name, const std::string& defaultValue) {
    if (!profile.HasValue(kEndpointsSection, name))
        profile.WriteString(kEndpointsSection, name, defaultValue);
    return profile.GetString(kEndpointsSection, name, defaultValue);
}

} // namespace

Endpoints DefaultEndpoints() {
    // The chart API answers stocks, indices and currency pairs alike; there is no public maker server.
    const std::string chart = std::string(kChartApiPrefix) + "https://query1.finance.yahoo.com/";
    // The historical, quote and currency hosts share one chart address, and the maker host stays
    // empty, so MissingMakerHostText gives its message under the defaults.
    return {chart, chart, chart, "", std::string(kDefaultTiingoHost), kDefaultMinRequestIntervalMs};
}

Endpoints LoadEndpoints(Profile& profile) {
    const Endpoints defaults = DefaultEndpoints();
    Endpoints endpoints;
    endpoints.historicalHost = LoadOne(profile, kHistoricalHostName, defaults.historicalHost);
    endpoints.quoteHost = LoadOne(profile, kQuoteHostName, defaults.quoteHost);
    endpoints.currencyHost = LoadOne(profile, kCurrencyHostName, defaults.currencyHost);
    endpoints.makerHost = LoadOne(profile, kMakerHostName, defaults.makerHost);
    endpoints.tiingoHost = LoadOne(profile, kTiingoHostName, defaults.tiingoHost);
    if (!profile.HasValue(kEndpointsSection, kMinRequestIntervalName))
        profile.WriteInt(kEndpointsSection, kMinRequestIntervalName, defaults.minRequestIntervalMs);
    // A negative interval from the settings is clamped to 0, for example -100 becomes 0.
    endpoints.minRequestIntervalMs = std::max(
        0, profile.GetInt(kEndpointsSection, kMinRequestIntervalName, defaults.minRequestIntervalMs));
    return endpoints;
}

std::string WebPagesBase(const Endpoints& endpoints) {
    const std::string& host = endpoints.quoteHost;
    // rfind with position 0 is a prefix test. An empty host fails it, so the back() call below
    // never sees an empty string.
    const bool plainWeb = host.rfind("http://", 0) == 0 || host.rfind("https://", 0) == 0;
    // Any other host, and a web address that holds a space, tab, CR, LF, quote or angle bracket,
    // falls back to kQuoteSiteBase.
    if (!plainWeb || host.find_first_of(" \t\r\n\"<>") != std::string::npos)
        return std::string(kQuoteSiteBase);
    // A host without a trailing '/' gets one, which keeps the documented rule that the result ends
    // with "/".
    return host.back() == '/' ? host : host + '/';
}

std::string MissingMakerHostText(const Endpoints& endpoints) {
    // An empty result means a maker host is configured, so callers test the text for emptiness.
    if (!endpoints.makerHost.empty())
        return {};
    return "No update server is configured (" + std::string(kEndpointsSection) + "/" +
           std::string(kMakerHostName) + " in the settings).";
}

} // namespace tessaly
