// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::bench {

// A transport that answers every request with the same lines, kept in memory, so a benchmark
// measures the engine without the network.
class ReplayTransport final : public HttpTransport {
public:
    explicit ReplayTransport(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            starts_.push_back(body_.size());
            body_.append(line).push_back('\n');
        }
        starts_.push_back(body_.size());
    }

    std::unique_ptr<HttpSession> OpenSession(std::string_view) override {
        // The answer is read from the body joined once, line by line or whole, as the real
        // transport hands over the body it received.
        struct Answer final : HttpAnswer {
            const ReplayTransport& replay;
            std::size_t next = 0;
            explicit Answer(const ReplayTransport& r)
                : replay(r) {}
            int Status() const override { return 200; }
            bool ReadLine(std::string& line) override {
                if (next + 1 >= replay.starts_.size())
                    return false;
                const std::size_t begin = replay.starts_[next];
                line.assign(replay.body_, begin, replay.starts_[++next] - begin - 1);
                return true;
            }
            std::string ReadBody() override {
                const std::size_t begin = replay.starts_[next];
                next = replay.starts_.size() - 1;
                return replay.body_.substr(begin);
            }
        };
        struct Session final : HttpSession {
            const ReplayTransport& replay;
            explicit Session(const ReplayTransport& r)
                : replay(r) {}
            std::unique_ptr<HttpAnswer> OpenUrl(const std::string&) override {
                return std::make_unique<Answer>(replay);
            }
            void Close() override {}
        };
        return std::make_unique<Session>(*this);
    }

private:
    // The lines joined, each with its line break, and where each starts (the body's size last).
    std::string body_;
    std::vector<std::size_t> starts_;
};

} // namespace tessaly::bench
