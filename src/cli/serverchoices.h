// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/arguments.h"
#include "core/sources/endpoints.h"
#include "core/sources/sourcesettings.h"

#include <optional>
#include <string>

namespace tessaly::cli {

// The servers a command asks: the user's settings (written there with their defaults on first
// use; a settings file that cannot be read is left alone) with the command's own choices over them.
struct DownloadServers {
    Endpoints endpoints;
    SourceSettings sources;
};

// The command's choices of servers and sources.
struct ServerChoices {
    std::optional<std::string> historicalHost;
    std::optional<std::string> quoteHost;
    std::optional<std::string> currencyHost;
    std::optional<SourceKind> source;
    // Set when --fallback was given; an empty inner value is "none".
    std::optional<std::optional<SourceKind>> fallback;
};

DownloadServers UserServers(const ServerChoices& choices);
// Takes --source, --fallback and the host options; a usage error in `error`.
ServerChoices TakeServerChoices(Arguments& arguments, std::string& error);

} // namespace tessaly::cli
