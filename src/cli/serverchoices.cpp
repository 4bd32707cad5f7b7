// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/serverchoices.h"

#include "core/base/memoryprofile.h"
#include "settings/qsettingsprofile.h"

#include <iostream>

namespace tessaly::cli {

namespace {

// Only the hosts the command gave replace the ones loaded from the profile; an option left out
// keeps the profile's host.
void ApplyHosts(const ServerChoices& choices, Endpoints& endpoints) {
    if (choices.historicalHost)
        endpoints.historicalHost = *choices.historicalHost;
    if (choices.quoteHost)
        endpoints.quoteHost = *choices.quoteHost;
    if (choices.currencyHost)
        endpoints.currencyHost = *choices.currencyHost;
}

} // namespace

DownloadServers UserServers(const ServerChoices& choices) {
    QSettingsProfile settings;
    MemoryProfile defaults;
    Profile* profile = &settings;
    // When the settings file cannot be read, an in-memory profile supplies the defaults instead,
    // and the unreadable file is never touched.
    if (!settings.IsReadable()) {
        std::cerr << "tessaly-cli: cannot read " << settings.FilePath().toStdString()
                  << "; using the default servers\n";
        profile = &defaults;
    }
    DownloadServers servers{LoadEndpoints(*profile), {}};
    // Sync is called only when the endpoints came from the user's settings, so the in-memory
    // defaults are never synced anywhere.
    if (profile == &settings)
        settings.Sync();
    // The command's hosts go in before LoadSourceSettings, which is given the endpoints, so the
    // source settings are built on the hosts this run will actually use.
    ApplyHosts(choices, servers.endpoints);
    servers.sources = LoadSourceSettings(*profile, servers.endpoints);
    if (choices.source)
        servers.sources.source = *choices.source;
    if (choices.fallback)
        servers.sources.fallback = *choices.fallback;
    // A fallback equal to the source is dropped. For example, --source tiingo --fallback tiingo
    // leaves no fallback.
    if (servers.sources.fallback == servers.sources.source)
        servers.sources.fallback.reset();
    return servers;
}

namespace {

// The source a --source or --fallback value names; nullopt (with a usage error) for anything else.
std::optional<SourceKind> SourceArgument(const std::string& text, std::string& error) {
    const auto kind = ParseSourceKind(text);
    if (!kind)
        error = "a source is chart, tiingo or csv";
    return kind;
}

} // namespace

ServerChoices TakeServerChoices(Arguments& arguments, std::string& error) {
    ServerChoices choices;
    choices.historicalHost = arguments.TakeValue("--historical-host");
    choices.quoteHost = arguments.TakeValue("--quote-host");
    choices.currencyHost = arguments.TakeValue("--currency-host");
    // An unknown --source leaves `source` empty and fills `error`.
    if (const auto source = arguments.TakeValue("--source"))
        choices.source = SourceArgument(*source, error);
    if (const auto fallback = arguments.TakeValue("--fallback")) {
        // "none" sets the outer optional with an empty inner one, which clears the profile's
        // fallback in UserServers. An unknown value also leaves it set and empty, with `error`
        // filled, so the caller has to check `error` before using the choices.
        choices.fallback = std::optional<SourceKind>{};
        if (*fallback != "none")
            choices.fallback = SourceArgument(*fallback, error);
    }
    return choices;
}

} // namespace tessaly::cli
