// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/localhttpserver.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {

// An HTTP server on 127.0.0.1 that answers each path with the reply it is given, for the tests of the
// network layer and of the sources: any status, headers such as Retry-After, and bodies that arrive
// cut, stall, never come or trickle in. It keeps every request with its headers.
class ScriptedHttpServer final : public LocalHttpServer {
public:
    struct Reply {
        enum class Delivery {
            Whole,  // the body as it is
            Cut,    // the whole length announced, the first half sent, then the connection closed
            Stall,  // the first half sent, then nothing until the server stops (a minute at most)
            Silent, // the request taken, then no answer until the server stops (a minute at most)
            Drip,   // the whole length announced, then a few bytes every 50 ms
        };
        int status = 200;
        std::string body{};
        std::vector<std::pair<std::string, std::string>> headers{};
        Delivery delivery = Delivery::Whole;
    };

    struct Received {
        std::string target; // path and query as sent
        std::map<std::string, std::string> headers;
    };

    ScriptedHttpServer();
    ~ScriptedHttpServer() override;

    // The reply to a path ("/tiingo/daily/MSFT/prices"), whatever its query; a path without one gets 404.
    void SetReply(const std::string& path, Reply reply);
    std::vector<Received> Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaly::test
