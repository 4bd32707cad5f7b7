// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "core/convert/conversionoption.h"
#include "settings/qsettingsprofile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iostream>
#include <set>
#include <string_view>
#include <utility>
#include <variant>

namespace tessaly::cli {

namespace {

// Prints every field in the order of kConversionOptionFields; each field's value is a variant that
// is streamed through whichever type it holds.
int Show(const ConversionOption& option) {
    for (const ConversionOptionField& field : kConversionOptionFields) {
        std::cout << field.name << '=';
        std::visit([](const auto& value) { std::cout << value; }, field.Get(option));
        std::cout << '\n';
    }
    return kExitOk;
}

// Applies NAME=VALUE assignments; an error message for the first one that is not valid.
std::string Assign(ConversionOption& option, const std::vector<std::string>& assignments,
                   std::set<std::string, std::less<>>& named) {
    // Assignments are applied to the option one by one, so when one is invalid the earlier ones
    // have already changed it; Set then returns without storing anything.
    for (const std::string& assignment : assignments) {
        const auto equals = assignment.find('=');
        if (equals == std::string::npos)
            return "expected NAME=VALUE, got " + assignment;
        // The name ends at the first '=', so the value may itself contain '=': `X=a=b` gives name
        // X and value a=b.
        const std::string_view name = std::string_view(assignment).substr(0, equals);
        const std::string_view value = std::string_view(assignment).substr(equals + 1);
        const ConversionOptionField* field = FindConversionOptionField(name);
        if (!field)
            return "unknown option value " + std::string(name);
        // Every recognised name is recorded, even when its value is then rejected; Set uses this
        // to tell whether Symbol was given on the command line.
        named.emplace(name);
        // A text field takes the value as it stands, empty included; only number fields are
        // checked.
        if (field->IsText()) {
            field->Set(option, std::string(value));
            continue;
        }
        int number = 0;
        // from_chars must use the whole value: "12abc" stops after 12 and is refused, "-1" parses
        // but fails the lower bound, and a value too large for an int reports an error.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        const int highest = field->HighestNumber();
        if (value.empty() || error != std::errc{} || end != value.data() + value.size() || number < 0 ||
            number > highest)
            return std::string(name) + " takes a number from 0 to " + std::to_string(highest) + ", got " +
                   std::string(value);
        field->Set(option, number);
    }
    return {};
}

// The usage of each action, for `option ACTION --help`.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kOptionUsage = {{
    {"show", "option show: prints the sixteen values of the current conversion option, NAME=VALUE"},
    {"set", "option set NAME=VALUE...: changes values of the current conversion option"},
    {"default", "option default: makes the default layout the current conversion option"},
    {"presets", "option presets: lists the names of the saved conversion options, one a line"},
    {"use", "option use NAME: makes the saved conversion option NAME the current one"},
}};

// An empty action prints all five usages; a known action prints only its own.
int PrintOptionHelp(std::string_view action) {
    for (const auto& [name, usage] : kOptionUsage) {
        if (action.empty() || name == action)
            std::cout << "Usage: tessaly-cli " << usage << "\n";
    }
    return kExitOk;
}

// Bad usage of an action, or empty when its operands fit.
std::string CheckOperands(std::string_view action, const std::vector<std::string>& operands) {
    // set needs at least one assignment, use exactly one name, and every other action none.
    if (action == "set")
        return operands.empty() ? "option set needs NAME=VALUE" : "";
    if (action == "use")
        return operands.size() == 1 ? "" : "option use needs one NAME";
    if (!operands.empty())
        return "option " + std::string(action) + " takes no operands";
    return {};
}

int Store(QSettingsProfile& profile, const ConversionOption& option) {
    // Sync is only tried when the save succeeds; either failure names the settings file and exits
    // 1.
    if (!SaveCurrentOption(profile, option) || !profile.Sync()) {
        std::cerr << "tessaly-cli: cannot write the settings " << profile.FilePath().toStdString() << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

// The option is a copy of the stored current option, changed here and written only when every
// assignment is valid.
int Set(QSettingsProfile& profile, ConversionOption option, const std::vector<std::string>& operands) {
    std::set<std::string, std::less<>> named;
    if (const std::string error = Assign(option, operands, named); !error.empty())
        return UsageError(error);
    // One file for all securities needs the symbol on every line, as the dialog keeps it.
    if (option.singleFile && !option.symbol) {
        // When Single is 1 and Symbol is 0, an explicit Symbol assignment is refused, and
        // otherwise Symbol is quietly turned on: `set Single=1` stores Symbol=1, while `set
        // Single=1 Symbol=0` is a usage error.
        if (named.contains("Symbol"))
            return UsageError("Symbol stays 1 while Single is 1");
        option.symbol = true;
    }
    return Store(profile, option);
}

int Use(QSettingsProfile& profile, const std::string& name) {
    // A name with no saved option fails with exit 1 and leaves the current option as it is.
    const auto preset = LoadPresetOption(profile, name);
    if (!preset) {
        std::cerr << "tessaly-cli: no conversion option named " << name << "\n";
        return kExitFailure;
    }
    return Store(profile, *preset);
}

int Presets(const QSettingsProfile& profile) {
    for (const std::string& name : EnumPresetOptions(profile))
        std::cout << name << '\n';
    return kExitOk;
}

} // namespace

// Shows or changes the current conversion option, the one the Conversion Options dialog edits.
int RunOption(Arguments& arguments) {
    const bool help = arguments.TakeFlag("--help");
    auto operands = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    const std::string action = operands.empty() ? std::string{} : operands.front();
    const bool known = std::any_of(kOptionUsage.begin(), kOptionUsage.end(),
                                   [&](const auto& entry) { return entry.first == action; });
    // --help with an unknown action falls through to the unknown-action error below; with a known
    // action it ignores any other operands.
    if (help && (action.empty() || known))
        return PrintOptionHelp(action);
    if (action.empty())
        return UsageError("option needs show, set, default, presets or use");
    if (!known)
        return UsageError("unknown option action " + action);
    // The action is dropped so that CheckOperands and the actions see only their own operands.
    operands.erase(operands.begin());
    if (const std::string error = CheckOperands(action, operands); !error.empty())
        return UsageError(error);

    QSettingsProfile profile;
    // The settings must be readable before any action, even default, which writes without reading.
    if (!profile.IsReadable()) {
        std::cerr << "tessaly-cli: cannot read the settings " << profile.FilePath().toStdString() << "\n";
        return kExitFailure;
    }
    if (action == "show")
        return Show(LoadCurrentOption(profile));
    if (action == "presets")
        return Presets(profile);
    if (action == "default")
        return Store(profile, ConversionOption{});
    if (action == "use")
        return Use(profile, operands.front());
    // The only action left at this point is set.
    return Set(profile, LoadCurrentOption(profile), operands);
}

} // namespace tessaly::cli
