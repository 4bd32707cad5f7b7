// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/tsvfield.h"

#include <array>
#include <charconv>

namespace tessaly {

std::string EscapeTsvField(std::string_view value) {
    // Seventeen entries because the literal's terminating zero is counted; only the first sixteen
    // are ever indexed.
    static constexpr std::array<char, 17> kHex = {"0123456789abcdef"};
    std::string field;
    field.reserve(value.size());
    for (const char c : value) {
        // Taken unsigned so that bytes from 0x80 up fall through unchanged. For 0x1b the two
        // digits are kHex[0x1b >> 4] = '1' and kHex[0x1b & 0xf] = 'b', giving "\x1b".
        const auto byte = static_cast<unsigned char>(c);
        // Backslash is doubled so that every backslash in the output starts an escape, which is
        // what lets UnescapeTsvField read it back.
        if (c == '\\')
            field += "\\\\";
        else if (c == '\t')
            field += "\\t";
        else if (c == '\n')
            field += "\\n";
        else if (c == '\r')
            field += "\\r";
        else if (byte < 0x20 || byte == 0x7f)
            field.append("\\x").append(1, kHex[byte >> 4U]).append(1, kHex[byte & 0xfU]);
        else
            field += c;
    }
    return field;
}

std::string UnescapeTsvField(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash that is the last character has nothing to escape and is kept as itself.
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        // Incrementing i here consumes the escape code, and the loop's ++i then moves past it.
        const char code = field[++i];
        // For \x both digits must exist and from_chars must read exactly two. Otherwise the x is
        // kept as a letter and the characters after it are copied as plain text.
        unsigned byte = 0;
        if (code == 't')
            text += '\t';
        else if (code == 'n')
            text += '\n';
        else if (code == 'r')
            text += '\r';
        else if (code == 'x' && i + 2 < field.size() &&
                 std::from_chars(field.data() + i + 1, field.data() + i + 3, byte, 16).ptr ==
                     field.data() + i + 3) {
            text += static_cast<char>(byte);
            // Skips the two hex digits; the loop's increment then moves past the second one.
            i += 2;
        } else
            text += code;
    }
    return text;
}

} // namespace tessaly
