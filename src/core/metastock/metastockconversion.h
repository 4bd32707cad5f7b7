// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/conversion.h"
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

// Converts the data files of one folder into a MetaStock folder, the target (made when it does not
// exist or has no master files yet): adds each security or brings its records up to the data
// file's, rewriting them where the stored history differs. A folder that does not open, is locked by
// another run or whose counts and numbers disagree is left alone and every symbol skipped with the
// reason. Unreadable lines of a data file are passed over and told in a note.
class MetaStockConversion final : public Conversion {
public:
    explicit MetaStockConversion(std::filesystem::path dataFolder)
        : dataFolder_(std::move(dataFolder)) {}
    ConversionReport Convert(const SymbolList& symbols, const std::filesystem::path& target,
                             ConversionObserver& observer) override;

private:
    std::filesystem::path dataFolder_;
};

// A run nobody watches.
ConversionReport ConvertToMetaStock(const SymbolList& symbols, const std::filesystem::path& dataFolder,
                                    const std::filesystem::path& outputFolder);

} // namespace tessaly
