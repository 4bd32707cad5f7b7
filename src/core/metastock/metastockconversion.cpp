// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/metastockconversion.h"

#include "core/base/numbers.h"
#include "core/base/trim.h"
#include "core/datafile/datafile.h"
#include "core/metastock/metastockdates.h"
#include "core/metastock/metastockrun.h"

namespace tessaly {

namespace {

// The record of a line's fields whose date reads as `date`; see ConvertRecordLine.
std::optional<DataRecord> ConvertFields(const RecordLine& line, DateNumber date) {
    const auto& fields = line.fields;
    for (std::size_t field = 1; field <= 5; ++field)
        if (!StartsWithNumber(fields[field]))
            return std::nullopt;
    DataRecord record;
    record.date = metastock::ShortDate(date);
    record.open = static_cast<float>(ReadDecimal(fields[1]));
    record.high = static_cast<float>(ReadDecimal(fields[2]));
    record.low = static_cast<float>(ReadDecimal(fields[3]));
    record.close = static_cast<float>(ReadDecimal(fields[4]));
    record.volume = static_cast<float>(ReadDecimal(fields[5]) * 0.01);
    // A line without an adjusted close keeps its prices as read.
    const float adjusted = line.count > 6 ? static_cast<float>(ReadDecimal(fields[6])) : record.close;
    if (adjusted != record.close) {
        if (record.close != 0.0f) {
            const float ratio = adjusted / record.close;
            record.open *= ratio;
            record.high *= ratio;
            record.low *= ratio;
        }
        record.close = adjusted;
    }
    return record;
}

} // namespace

std::optional<DataRecord> ConvertRecordLine(std::string_view line) {
    const auto date = ReadStoredDate(Field(line, 0));
    if (!date || !date->ok())
        return std::nullopt;
    return ConvertFields(SplitRecordLine(line), StoredDateToNumber(Field(line, 0)));
}

std::optional<DataRecord> ConvertRecord(const RecordLine& record, std::chrono::year currentYear) {
    return ConvertFields(record, StoredDateNumber(record.fields[0], currentYear));
}

SkippedSymbols ConvertToMetaStock(const std::vector<std::string>& symbols,
                                  const std::filesystem::path& dataFolder,
                                  const std::filesystem::path& outputFolder, MessageBoxes& messages) {
    SkippedSymbols skipped;
    MetaStockRun run(outputFolder, messages);
    for (const std::string& symbol : symbols)
        if (auto reason = run.Convert(symbol, dataFolder))
            skipped.push_back({symbol, std::move(*reason)});
    for (SkippedSymbol& failed : run.Finish())
        skipped.push_back(std::move(failed));
    return skipped;
}

SkippedSymbols ConvertToMetaStock(std::string_view symbolList, const std::filesystem::path& dataFolder,
                                  const std::filesystem::path& outputFolder, MessageBoxes& messages) {
    const std::string_view list = TrimBlanks(symbolList);
    std::vector<std::string> symbols;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = list.find(' ', start);
        symbols.emplace_back(list.substr(start, blank == std::string_view::npos ? blank : blank - start));
        if (blank == std::string_view::npos)
            break;
        start = blank + 1;
    }
    return ConvertToMetaStock(symbols, dataFolder, outputFolder, messages);
}

} // namespace tessaly
