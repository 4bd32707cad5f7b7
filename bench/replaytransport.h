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
    explicit ReplayTransport(std::vector<std::string> lines)
        : lines_(std::move(lines)) {}

    std::unique_ptr<HttpSession> OpenSession(std::string_view) override {
        struct Answer final : HttpAnswer {
            const std::vector<std::string>& lines;
            std::size_t next = 0;
            explicit Answer(const std::vector<std::string>& l)
                : lines(l) {}
            int Status() const override { return 200; }
            bool ReadLine(std::string& line) override {
                if (next >= lines.size())
                    return false;
                line = lines[next++];
                return true;
            }
            // The whole body in one piece, as the real transport hands it over.
            std::string ReadBody() override {
                std::size_t size = 0;
                for (std::size_t i = next; i < lines.size(); ++i)
                    size += lines[i].size() + 1;
                std::string body;
                body.reserve(size);
                for (; next < lines.size(); ++next)
                    body.append(lines[next]).push_back('\n');
                return body;
            }
        };
        struct Session final : HttpSession {
            const std::vector<std::string>& lines;
            explicit Session(const std::vector<std::string>& l)
                : lines(l) {}
            std::unique_ptr<HttpAnswer> OpenUrl(const std::string&) override {
                return std::make_unique<Answer>(lines);
            }
            void Close() override {}
        };
        return std::make_unique<Session>(lines_);
    }

private:
    std::vector<std::string> lines_;
};

} // namespace tessaly::bench
