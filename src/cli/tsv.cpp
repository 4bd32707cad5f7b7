// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tsv.h"

namespace tessaly::cli {

std::string TsvField(std::string_view value) {
    static constexpr std::string_view kHexDigits = "0123456789abcdef";
    std::string field;
    field.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\t':
            field += "\\t";
            break;
        case '\n':
            field += "\\n";
            break;
        case '\r':
            field += "\\r";
            break;
        case '\\':
            field += "\\\\";
            break;
        default:
            if (byte < 0x20U || byte == 0x7FU) {
                field += "\\x";
                field += kHexDigits[byte >> 4U];
                field += kHexDigits[byte & 0xFU];
            } else {
                field += c;
            }
        }
    }
    return field;
}

std::string TsvRow(std::initializer_list<std::string_view> fields) {
    std::string row;
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first)
            row += '\t';
        row += TsvField(field);
        first = false;
    }
    row += '\n';
    return row;
}

} // namespace tessaly::cli
