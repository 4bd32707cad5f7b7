// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/calendar.h"
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"
#include "support/scriptedhttpserver.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {

using Reply = ScriptedHttpServer::Reply;

// Helpers shared by the source tests: Day builds a calendar date, Shortest prints a price in its
// shortest round-trip form, and DatesOf and ReadFixture turn bars and files into text. SourceTest
// starts a scripted HTTP server in SetUp, and Make builds a source through MakeQuoteSource with
// endpoints aimed at that server, the fixture's settings_ and transport_, and hooks that append
// log notes to log_ and read cancelled_. Tests therefore change settings_ or cancelled_ before
// calling Make, and read the requests the server saw through Targets.
constexpr std::chrono::year_month_day Day(int year, int month, int day) {
    return std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
           std::chrono::day(static_cast<unsigned>(day));
}

// A price as its shortest text, the form the data files get it in.
inline std::string Shortest(double value) {
    std::array<char, 64> text{};
    // With no format argument std::to_chars writes the shortest text that reads back as the same
    // double, so 406.12 stays "406.12"; 64 characters hold any double.
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), written.ptr);
}

inline std::vector<std::string> DatesOf(const std::vector<Bar>& bars) {
    std::vector<std::string> dates;
    for (const Bar& bar : bars)
        dates.push_back(IsoText(bar.date));
    return dates;
}

inline std::string ReadFixture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A source made by the factory over libcurl, speaking to a scripted server on 127.0.0.1, with
// its log notes kept.
class SourceTest : public ::testing::Test {
protected:
    // A server that fails to start stops the test before any source is made.
    void SetUp() override { ASSERT_TRUE(server_.Start()); }

    Endpoints EndpointsOf(const std::string& prefix) const {
        const std::string base = prefix + server_.BaseUrl();
        Endpoints endpoints{base, base, base, ""};
        // Unlike the other endpoints, the Tiingo host gets the bare base URL with no prefix.
        endpoints.tiingoHost = server_.BaseUrl();
        // Zero so tests that send several requests never wait between them.
        endpoints.minRequestIntervalMs = 0;
        return endpoints;
    }

    std::unique_ptr<QuoteSource> Make(SourceKind kind) {
        // Only the chart source gets the "yahoo-chart+" prefix in front of the server's base URL;
        // every other kind gets the plain URL.
        const Endpoints endpoints = EndpointsOf(kind == SourceKind::Chart ? "yahoo-chart+" : "");
        // Both lambdas capture this, so the source must not outlive the fixture.
        SourceHooks hooks{.log = [this](std::string_view note) { log_.emplace_back(note); },
                          .cancelled = [this] { return cancelled_; }};
        return MakeQuoteSource(kind, endpoints, settings_, transport_, std::move(hooks));
    }

    // The request targets the server received, oldest first.
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : server_.Requests())
            targets.push_back(request.target);
        return targets;
    }

    ScriptedHttpServer server_;
    CurlTransport transport_;
    SourceSettings settings_;
    std::vector<std::string> log_;
    bool cancelled_ = false;
};

} // namespace tessaly::test
