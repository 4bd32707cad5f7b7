// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// One GET with what a quote source needs beyond the address: its own headers (a token goes here,
// never into the URL) and limits of its own besides the transport's.
struct HttpRequest {
    std::string url;
    // Name and value of each header sent with the request.
    std::vector<std::pair<std::string, std::string>> headers{};
    // The most the whole request may take; zero for the transport's limit alone. Where both have
    // one, the shorter holds.
    std::chrono::milliseconds timeLimit{0};
    // The largest body read; zero for the transport's limit alone. Where both have one, the smaller
    // holds.
    std::size_t maxBodyBytes = 0;
    // Polled while the answer comes in; the transfer is given up when it returns true.
    std::function<bool()> cancelled{};
};

} // namespace tessaly
