// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"
#include "core/sources/endpoints.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The quote sources the program can download from.
enum class SourceKind {
    Chart,  // the chart API of the default quote service
    Tiingo, // Tiingo's daily prices, with the user's own token
    Csv,    // a service that answers the CSV requests below a plain http(s) base URL
};

// The words of the settings and the command line: chart, tiingo, csv.
std::string_view SourceKindName(SourceKind kind);
std::optional<SourceKind> ParseSourceKind(std::string_view text);

inline constexpr std::string_view kSourcesSection = "Sources";
// chart, tiingo or csv. Without it the historical host decides: the chart API's prefix means chart,
// any other address csv, so settings written before there was a choice keep working.
inline constexpr std::string_view kSourceName = "Source";
// The source asked when the first one rate-limits or fails for a symbol; empty for none.
inline constexpr std::string_view kFallbackSourceName = "FallbackSource";
inline constexpr std::string_view kTiingoTokenName = "TiingoToken";
inline constexpr std::string_view kRequestTimeLimitName = "RequestTimeLimitSeconds";
inline constexpr std::string_view kMaxAnswerName = "MaxAnswerMegabytes";
inline constexpr int kDefaultRequestTimeLimitSeconds = 60;
inline constexpr int kDefaultMaxAnswerMegabytes = 64;

// How downloads reach their sources.
struct SourceSettings {
    SourceKind source = SourceKind::Chart;
    std::optional<SourceKind> fallback;
    // The user's Tiingo token; it goes into a request header only, never into a URL or a log line.
    std::string tiingoToken;
    // The most one request may take, from the first byte sent to the last byte read; a download
    // gives it to all the requests of one security together (Downloader::SetTimeBudget).
    std::chrono::seconds requestTimeLimit{kDefaultRequestTimeLimitSeconds};
    // The largest answer body read; a longer one is the symbol's failure.
    std::size_t maxAnswerBytes = std::size_t{kDefaultMaxAnswerMegabytes} << 20U;
};

// The settings' choices; a value that is missing or not understood reads as its default.
SourceSettings LoadSourceSettings(const Profile& profile, const Endpoints& endpoints);

} // namespace tessaly
