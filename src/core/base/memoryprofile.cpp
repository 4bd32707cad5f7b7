// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"

#include "core/base/numbers.h"

namespace tessaly {

// A value keeps the type it was written with. A string read as an int uses its numeric prefix,
// e.g. "42abc" gives 42, while "abc" gives the default.
int MemoryProfile::GetInt(std::string_view section, std::string_view name, int defaultValue) const {
    const auto it = values_.find(Key{section, name});
    if (it == values_.end())
        return defaultValue;
    if (const int* value = std::get_if<int>(&it->second))
        return *value;
    const std::string& text = std::get<std::string>(it->second);
    return StartsWithNumber(text) ? static_cast<int>(ReadInteger(text)) : defaultValue;
}

std::string MemoryProfile::GetString(std::string_view section, std::string_view name,
                                     std::string_view defaultValue) const {
    const auto it = values_.find(Key{section, name});
    if (it == values_.end())
        return std::string(defaultValue);
    // An int read as a string comes back in decimal, e.g. 7 gives "7".
    if (const int* value = std::get_if<int>(&it->second))
        return FormatInteger(*value);
    return std::get<std::string>(it->second);
}

bool MemoryProfile::HasValue(std::string_view section, std::string_view name) const {
    return values_.count(Key{section, name}) > 0;
}

bool MemoryProfile::WriteInt(std::string_view section, std::string_view name, int value) {
    // Writing replaces both the value and its type under that key.
    values_[Key{section, name}] = value;
    // Writing to memory cannot fail, so both writers always return true.
    return true;
}

bool MemoryProfile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    values_[Key{section, name}] = std::string(value);
    return true;
}

bool MemoryProfile::HasSection(std::string_view section) const {
    // Keys sort by section, then by name, and the empty name sorts first within a section. So
    // lower_bound lands on the section's first key when the section has any.
    const auto it = values_.lower_bound(Key{section, ""});
    return it != values_.end() && it->first.first == section;
}

} // namespace tessaly
