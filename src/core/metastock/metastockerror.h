// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/result.h"

#include <string>
#include <string_view>
#include <utility>

namespace tessaly {

// Why an operation on a MetaStock folder failed.
struct MetaStockError {
    enum class Kind {
        NoFolder,     // no folder is open
        NoSecurity,   // no security has that symbol, name or data file
        NoDataFile,   // no data file is open
        NoSuchRecord, // the data file holds no record of that date
        File,         // a file is missing, damaged, or could not be read or written
    };
    Kind kind = Kind::File;
    // What went wrong in a few words: "F3.DAT: disk full", "no record of 1050302".
    std::string text{};

    bool operator==(const MetaStockError&) const = default;
};

// A file that is missing, damaged, or could not be read or written.
inline MetaStockError FileError(std::string text) {
    return {MetaStockError::Kind::File, std::move(text)};
}

// No security has `symbol`.
inline MetaStockError NoSuchSecurity(std::string_view symbol) {
    return {MetaStockError::Kind::NoSecurity, "no security " + std::string(symbol)};
}

inline MetaStockError NoFolder() {
    return {MetaStockError::Kind::NoFolder, "no MetaStock folder open"};
}

// The outcome of an operation on a MetaStock folder that gives nothing back.
using MetaStockResult = Result<void, MetaStockError>;

} // namespace tessaly
