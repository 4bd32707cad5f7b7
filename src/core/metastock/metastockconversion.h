// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/convert/skippedsymbol.h"
#include "core/datafile/datenumber.h"
#include "core/datafile/recordreader.h"
#include "core/metastock/datafile.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One line of a security data file as a MetaStock record: short date, prices adjusted to the
// adjusted close, volume in hundreds, open interest 0. Nullopt for a line without a valid date and
// five numbers (open, high, low, close, volume).
std::optional<DataRecord> ConvertRecordLine(std::string_view line);
// The record of a line's date, values (open, high, low, close, volume) and adjusted close: the
// prices adjusted to it, the volume in hundreds.
DataRecord MakeRecord(DateNumber date, const std::array<double, 5>& values, float adjustedClose);
// The same for a record RecordReader found readable, the current year given by the caller.
std::optional<DataRecord> ConvertRecord(const RecordLine& record, std::chrono::year currentYear);

// Converts the data files `dataFolder`/SYMBOL.csv into the MetaStock folder `outputFolder` (made when
// it does not exist or has no master files yet): adds each security or brings its records up to
// the data file's, rewriting them where the stored history differs. A folder that does not open, is
// locked by another run or whose counts and numbers disagree is left alone and every symbol skipped
// with the reason. The run over a symbol list text (symbols separated by single blanks) or a list of symbols.
SkippedSymbols ConvertToMetaStock(std::string_view symbolList, const std::filesystem::path& dataFolder,
                                  const std::filesystem::path& outputFolder, MessageBoxes& messages);
SkippedSymbols ConvertToMetaStock(const std::vector<std::string>& symbols,
                                  const std::filesystem::path& dataFolder,
                                  const std::filesystem::path& outputFolder, MessageBoxes& messages);

} // namespace tessaly
