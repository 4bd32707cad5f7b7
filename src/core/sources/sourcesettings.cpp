// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/sourcesettings.h"

#include "core/sources/chartapiaddress.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tessaly {

namespace {

// Each kind appears once with a unique word, so SourceKindName and ParseSourceKind undo each other
// for these three.
constexpr std::array<std::pair<SourceKind, std::string_view>, 3> kKindNames{{
    {SourceKind::Chart, "chart"},
    {SourceKind::Tiingo, "tiingo"},
    {SourceKind::Csv, "csv"},
}};

} // namespace

std::string_view SourceKindName(SourceKind kind) {
    for (const auto& [each, name] : kKindNames) {
        if (each == kind)
            return name;
    }
    // A kind outside the table reads as "chart".
    return "chart";
}

std::optional<SourceKind> ParseSourceKind(std::string_view text) {
    for (const auto& [kind, name] : kKindNames) {
        // Matching is exact and case-sensitive: "Chart" or " chart" gives nullopt.
        if (name == text)
            return kind;
    }
    return std::nullopt;
}

SourceSettings LoadSourceSettings(const Profile& profile, const Endpoints& endpoints) {
    SourceSettings settings;
    // Without a readable Source value the historical host decides: a chart API address gives
    // Chart, any other address Csv.
    const SourceKind byHost = IsChartApiUrl(endpoints.historicalHost) ? SourceKind::Chart : SourceKind::Csv;
    settings.source = ParseSourceKind(profile.GetString(kSourcesSection, kSourceName, "")).value_or(byHost);
    settings.fallback = ParseSourceKind(profile.GetString(kSourcesSection, kFallbackSourceName, ""));
    // A fallback equal to the source is dropped, so no source is its own fallback.
    if (settings.fallback == settings.source)
        settings.fallback.reset();
    settings.tiingoToken = profile.GetString(kSourcesSection, kTiingoTokenName, "");
    const int seconds =
        profile.GetInt(kSourcesSection, kRequestTimeLimitName, kDefaultRequestTimeLimitSeconds);
    // Zero or negative seconds fall back to the default of 60.
    settings.requestTimeLimit = std::chrono::seconds(seconds > 0 ? seconds : kDefaultRequestTimeLimitSeconds);
    const int megabytes = profile.GetInt(kSourcesSection, kMaxAnswerName, kDefaultMaxAnswerMegabytes);
    // The megabytes are cast to size_t before the shift by 20 turns them into bytes, e.g. 64 gives
    // 67,108,864; a non-positive value takes the default.
    settings.maxAnswerBytes = static_cast<std::size_t>(megabytes > 0 ? megabytes : kDefaultMaxAnswerMegabytes)
                              << 20U;
    return settings;
}

} // namespace tessaly
