// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

namespace tessaly::cli {

// Takes ownership of the raw arguments; each Take call below removes what it matches, so the order
// of the calls decides what TakeOperands later sees.
Arguments::Arguments(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {}

// Built on TakeValues, so every occurrence of the option in either spelling is removed, even
// though one value is returned: "--folder a --folder=b" gives "b" and leaves neither behind.
std::optional<std::string> Arguments::TakeValue(std::string_view name) {
    std::vector<std::string> values = TakeValues(name);
    if (values.empty())
        return std::nullopt;
    // A repeated option counts with its last value.
    return std::move(values.back());
}

std::vector<std::string> Arguments::TakeValues(std::string_view name) {
    std::vector<std::string> values;
    // The index moves on only when nothing was erased, since an erase shifts the next argument
    // into slot i; the scan stops at the first "--".
    for (std::size_t i = 0; i < arguments_.size();) {
        const std::string& argument = arguments_[i];
        if (argument == "--")
            break;
        if (argument == name) {
            // When the name is the last argument, it is dropped, the error is set and the values
            // found so far are returned without scanning further.
            if (i + 1 >= arguments_.size()) {
                error_ = "option " + std::string(name) + " needs a value";
                arguments_.erase(arguments_.begin() + static_cast<std::ptrdiff_t>(i));
                return values;
            }
            // The next argument is taken whatever it looks like, so "--from --to" gives "--to" as
            // the value of --from.
            values.push_back(arguments_[i + 1]);
            arguments_.erase(arguments_.begin() + static_cast<std::ptrdiff_t>(i),
                             arguments_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            continue;
        }
        // The '=' must follow the full name at once, so "--folders=x" is not a value of
        // "--folder"; "--folder=" gives an empty value.
        if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
            values.push_back(argument.substr(name.size() + 1));
            arguments_.erase(arguments_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    return values;
}

// Removes every plain occurrence before "--"; a spelling like "--flag=x" is not matched and is
// left for TakeOperands.
bool Arguments::TakeFlag(std::string_view name) {
    bool found = false;
    for (std::size_t i = 0; i < arguments_.size();) {
        if (arguments_[i] == "--")
            break;
        if (arguments_[i] == name) {
            found = true;
            arguments_.erase(arguments_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    return found;
}

// Meant to be called after every known option was taken: anything left that starts with "--"
// before the first "--" is unknown, and only the first such one is kept as the error.
std::vector<std::string> Arguments::TakeOperands() {
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::string& argument : arguments_) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // The size check lets a lone "-" through as an operand; anything after "--", another "--"
        // included, is an operand as given.
        if (!optionsEnded && argument.size() > 1 && argument.starts_with("--")) {
            if (error_.empty())
                error_ = "unknown option " + argument;
            continue;
        }
        operands.push_back(std::move(argument));
    }
    // The arguments were moved into the result, so the list is emptied and a later Take call finds
    // nothing.
    arguments_.clear();
    return operands;
}

} // namespace tessaly::cli
