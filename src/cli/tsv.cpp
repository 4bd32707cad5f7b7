// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tsv.h"
#include "core/base/tsvfield.h"

#include "core/engine/runreport.h"

namespace tessaly::cli {

// The download's details file escapes its fields the same way; one rule serves both.
std::string TsvField(std::string_view value) {
    return EscapeTsvField(value);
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
