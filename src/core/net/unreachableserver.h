// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tessaly {

// A server no conversation could even begin with: its name is not known, it refused the
// connection, or the connection could not be made in time.
struct UnreachableServer {
    // "127.0.0.1:9", "quotes.example.com:443".
    std::string address{};
    // "connection refused", "host not found", "timed out connecting".
    std::string reason{};

    bool operator==(const UnreachableServer&) const = default;
};

} // namespace tessaly
