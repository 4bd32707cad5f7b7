// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/retryafter.h"

#include "core/net/curllibrary.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tessaly {

std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value,
                                                    std::chrono::system_clock::time_point now) {
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    if (value.empty())
        return std::nullopt;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // Only a value that is all number counts as seconds: "120" gives 120 s, "-5" gives nullopt,
    // and "120s" falls through to the date reading.
    if (error == std::errc() && end == value.data() + value.size())
        return seconds >= 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    // curl reads the three date forms HTTP allows.
    const std::string text(value);
    const CurlLibrary* curl = LoadCurl();
    // Without libcurl no date can be read, and the value is treated like one curl rejects, -1.
    const time_t at = curl != nullptr ? curl->getdate(text.c_str(), nullptr) : -1;
    if (at == -1)
        return std::nullopt;
    const auto wait = std::chrono::system_clock::from_time_t(at) - now;
    // Rounded up, so a date 1.2 s ahead asks for 2 s; a date in the past gives 0.
    return std::max(std::chrono::seconds(0), std::chrono::ceil<std::chrono::seconds>(wait));
}

} // namespace tessaly
