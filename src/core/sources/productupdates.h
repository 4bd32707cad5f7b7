// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/httpsession.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The product id the maker's server knows this program by.
inline constexpr int kProductId = 2;
// Consecutive time-outs of the version check before the time-out is reported.
inline constexpr int kUpdateCheckAttempts = 4;
inline constexpr std::chrono::milliseconds kUpdateCheckRetryDelay{200};
// The agent name of the update check's internet session.
inline constexpr std::string_view kUpdateAgentName = "MySession";

// A version offered by the server, from its digits V: the short form names the setup program, the
// shown form has points ("107700" gives "107" and "1.07.700", "1107700" gives "1107" and "11.07.700").
struct OfferedVersion {
    std::string shortVersion;
    std::string shownVersion;
};
OfferedVersion ReadVersionDigits(std::string_view digits);

// "version" in plain digits, with the points put back ("1.07.600" for 107600).
std::string ShownVersionOf(int version);

// What the server's answer says.
struct UpdateAnswer {
    enum class Kind {
        Update,    // a newer version is offered
        NoUpdates, // the server knows of nothing newer (or said something else)
        Empty,     // the answer had no line at all
    };
    Kind kind = Kind::Empty;
    OfferedVersion version; // for Update
    // The offered version's release page, from a line after the version; empty when none is named.
    std::string releasePage{};
};
// Reads the first line of the answer, none when the answer had no line.
UpdateAnswer ReadUpdateAnswer(const std::optional<std::string>& firstLine);

// The address on `line` when it is a web page over https; empty for anything else, such as a plain
// http address or a program or package to download (".exe", ".msi", ".dmg", ".deb", ".zip", ...).
std::string ReadReleasePage(std::string_view line);

// The base address with a "/" after it, so fixed paths can be appended.
std::string MakerAddress(std::string_view makerHost);
// "updates.asp?version=107600&productid=2" on the maker host.
std::string UpdateRequestUrl(std::string_view makerHost, int productVersion);
// The product page on the maker host.
std::string ProductPageUrl(std::string_view makerHost);
// Where the user reads about an offered version: its release page, else the product page. Never a
// program to install, which may not even be one for this system.
std::string ReleasePageUrl(const UpdateAnswer& answer, std::string_view makerHost);

// The outcome of one version check.
struct UpdateCheckResult {
    UpdateAnswer answer;
    // The failure's text (at most 255 characters) when the request could not be made; empty else.
    std::string error;
    int attempts = 0;
    // The user gave the check up; there is then neither an answer nor an error.
    bool cancelled = false;
    bool Failed() const { return !error.empty(); }
};

// Asks the maker host for a newer version than `productVersion`. Time-outs are retried after
// kUpdateCheckRetryDelay up to kUpdateCheckAttempts attempts; any other failure ends the check.
// `wait` pauses between attempts (a test passes one that records instead of sleeping). The check
// ends as cancelled soon after `cancelled` returns true, even while the server is silent.
UpdateCheckResult CheckForProductUpdates(HttpTransport& transport, std::string_view makerHost,
                                         int productVersion,
                                         const std::function<void(std::chrono::milliseconds)>& wait = {},
                                         const std::function<bool()>& cancelled = {});

} // namespace tessaly
