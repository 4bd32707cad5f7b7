// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "core/sources/endpoints.h"
#include "core/sources/sourcesettings.h"
#include "settings/qsettingsprofile.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string>

namespace tessaly::cli {

namespace {

// What a setting's value may be.
enum class ValueKind {
    Text,
    Milliseconds,   // a whole number, 0 included
    PositiveNumber, // a whole number above 0
    Source,         // chart, tiingo or csv
    Fallback,       // a source or none
};

struct ConfigSetting {
    std::string_view section;
    std::string_view name;
    ValueKind kind;
};

constexpr std::array kSettings = {
    ConfigSetting{kEndpointsSection, kHistoricalHostName, ValueKind::Text},
    ConfigSetting{kEndpointsSection, kQuoteHostName, ValueKind::Text},
    ConfigSetting{kEndpointsSection, kCurrencyHostName, ValueKind::Text},
    ConfigSetting{kEndpointsSection, kMakerHostName, ValueKind::Text},
    ConfigSetting{kEndpointsSection, kTiingoHostName, ValueKind::Text},
    ConfigSetting{kEndpointsSection, kMinRequestIntervalName, ValueKind::Milliseconds},
    ConfigSetting{kSourcesSection, kSourceName, ValueKind::Source},
    ConfigSetting{kSourcesSection, kFallbackSourceName, ValueKind::Fallback},
    ConfigSetting{kSourcesSection, kTiingoTokenName, ValueKind::Text},
    ConfigSetting{kSourcesSection, kRequestTimeLimitName, ValueKind::PositiveNumber},
    ConfigSetting{kSourcesSection, kMaxAnswerName, ValueKind::PositiveNumber},
};

std::string KeyOf(const ConfigSetting& setting) {
    return std::string(setting.section) + "/" + std::string(setting.name);
}

const ConfigSetting* FindSetting(std::string_view key) {
    const auto found = std::find_if(kSettings.begin(), kSettings.end(),
                                    [key](const auto& each) { return KeyOf(each) == key; });
    return found == kSettings.end() ? nullptr : &*found;
}

std::string KnownKeys() {
    std::string known;
    for (const ConfigSetting& setting : kSettings)
        known += (known.empty() ? "" : ", ") + KeyOf(setting);
    return known;
}

// A whole number of at most nine digits, nothing else.
bool ReadNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return true;
}

// The value as a run would use it: a missing or unknown word reads as the default it stands for.
std::string EffectiveValue(const QSettingsProfile& settings, const Endpoints& endpoints,
                           const ConfigSetting& setting) {
    const SourceSettings sources = LoadSourceSettings(settings, endpoints);
    if (setting.name == kMinRequestIntervalName)
        return std::to_string(endpoints.minRequestIntervalMs);
    if (setting.name == kSourceName)
        return std::string(SourceKindName(sources.source));
    if (setting.name == kFallbackSourceName)
        return sources.fallback ? std::string(SourceKindName(*sources.fallback)) : "none";
    if (setting.name == kRequestTimeLimitName)
        return std::to_string(sources.requestTimeLimit.count());
    if (setting.name == kMaxAnswerName)
        return std::to_string(sources.maxAnswerBytes >> 20U);
    return settings.GetString(setting.section, setting.name, "");
}

// Writes a value that suits the setting; an error message when it does not.
std::string WriteValue(QSettingsProfile& settings, const ConfigSetting& setting, const std::string& value) {
    int number = 0;
    switch (setting.kind) {
    case ValueKind::Text:
        settings.WriteString(setting.section, setting.name, value);
        return {};
    case ValueKind::Milliseconds:
    case ValueKind::PositiveNumber:
        if (!ReadNumber(value, number) || (setting.kind == ValueKind::PositiveNumber && number == 0))
            return KeyOf(setting) + (setting.kind == ValueKind::Milliseconds
                                         ? " takes a whole number of milliseconds"
                                         : " takes a whole number above 0");
        settings.WriteInt(setting.section, setting.name, number);
        return {};
    case ValueKind::Source:
    case ValueKind::Fallback:
        break;
    }
    const bool none = setting.kind == ValueKind::Fallback && value == "none";
    if (!none && !ParseSourceKind(value))
        return KeyOf(setting) + (setting.kind == ValueKind::Source ? " is chart, tiingo or csv"
                                                                   : " is chart, tiingo, csv or none");
    // No fallback is an empty value in the settings file.
    settings.WriteString(setting.section, setting.name, none ? "" : value);
    return {};
}

} // namespace

// Reads or changes one setting of the Endpoints or the Sources section. The Tiingo token is printed
// only when asked for by its own name.
int RunConfig(Arguments& arguments) {
    const std::vector<std::string> operands = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    if (operands.empty() || (operands[0] != "get" && operands[0] != "set"))
        return UsageError("config takes get or set");
    const bool set = operands[0] == "set";
    if (operands.size() != (set ? 3U : 2U))
        return UsageError(set ? "config set takes SECTION/NAME and a value"
                              : "config get takes SECTION/NAME");
    const ConfigSetting* setting = FindSetting(operands[1]);
    if (!setting)
        return UsageError("unknown setting " + operands[1] + "; known: " + KnownKeys());

    QSettingsProfile settings;
    if (!settings.IsReadable()) {
        std::cerr << "tessaly-cli: cannot read " << settings.FilePath().toStdString() << "\n";
        return kExitFailure;
    }
    // Every endpoint is in the file with its default before one is read or changed.
    const Endpoints endpoints = LoadEndpoints(settings);
    if (!set) {
        settings.Sync();
        std::cout << EffectiveValue(settings, endpoints, *setting) << "\n";
        return kExitOk;
    }
    if (const std::string error = WriteValue(settings, *setting, operands[2]); !error.empty())
        return UsageError(error);
    if (!settings.Sync()) {
        std::cerr << "tessaly-cli: cannot write " << settings.FilePath().toStdString() << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace tessaly::cli
