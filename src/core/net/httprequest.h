// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
    // Polled while the request waits and the answer comes in, several times a second even while the
    // server is silent; the transfer is given up (as Cancelled) when it returns true.
    std::function<bool()> cancelled{};
    // Takes the body piece by piece as it arrives, so a long answer can be read and shown while it
    // comes; the answer then holds no body. Returning false gives the transfer up as Cancelled.
    std::function<bool(std::string_view)> receive{};
    // Told the bytes of the body received so far and the length the server announced (zero when it
    // announced none) as the answer comes in.
    std::function<void(std::int64_t received, std::int64_t announced)> progress{};
};

} // namespace tessaly
