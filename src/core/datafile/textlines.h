// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace tessaly {

// A line of a file with CR LF line ends, without the carriage return before its line feed.
inline std::string_view WithoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// The next line of a text held in memory, without its line break (and a carriage return before it),
// taken off `rest`; nullopt at the end. A last line without a line break counts, an empty end does not.
inline std::optional<std::string_view> TakeLine(std::string_view& rest) {
    if (rest.empty())
        return std::nullopt;
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return WithoutCarriageReturn(line);
}

} // namespace tessaly
