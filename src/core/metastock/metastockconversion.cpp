// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/metastockconversion.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/metastock/metastockdates.h"
#include "core/metastock/metastockrun.h"
#include "core/metastock/plainrecord.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace tessaly {

namespace {

// The value of a plain decimal of at most 15 digits (-12.50), as nearly every field holds; nullopt
// for any other text.
std::optional<double> PlainDecimalValue(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    double value = 0;
    // Text left after the number refuses the field.
    if (!ReadPlainDecimal(p, end, value) || p != end)
        return std::nullopt;
    return value;
}

// ReadDecimal's value of a field, and whether the field starts with a number at all.
std::optional<double> FieldValue(std::string_view field) {
    // Plain decimals take the quick path; any other text goes to ReadDecimal only if it starts
    // with a number.
    if (const auto value = PlainDecimalValue(field))
        return value;
    if (!StartsWithNumber(field))
        return std::nullopt;
    return ReadDecimal(field);
}

// The record of a line's fields whose date reads as `date`; see ConvertRecordLine.
std::optional<DataRecord> ConvertFields(const RecordLine& line, DateNumber date) {
    std::array<double, 5> values{};
    // Fields 1 to 5 hold open, high, low, close and volume, and field 0 is the date. One
    // unreadable field refuses the whole line.
    for (std::size_t field = 1; field <= values.size(); ++field) {
        const auto value = FieldValue(line.fields[field]);
        if (!value)
            return std::nullopt;
        values[field - 1] = *value;
    }
    // A line without an adjusted close keeps its prices as read.
    const float adjusted = line.count > 6 ? static_cast<float>(FieldValue(line.fields[6]).value_or(0.0))
                                          : static_cast<float>(values[3]);
    return MakeRecord(date, values, adjusted);
}

} // namespace

DataRecord MakeRecord(DateNumber date, const std::array<double, 5>& values, float adjustedClose) {
    DataRecord record;
    record.date = metastock::ShortDate(date.Value());
    record.open = static_cast<float>(values[0]);
    record.high = static_cast<float>(values[1]);
    record.low = static_cast<float>(values[2]);
    record.close = static_cast<float>(values[3]);
    // Volume goes in hundreds: 12500 becomes 125.
    record.volume = static_cast<float>(values[4] * 0.01);
    // Prices scale by the adjusted close over the close: a close of 20 and an adjusted close of 10
    // give 0.5, so an open of 22 becomes 11. A close of 0 keeps the prices as read, and only the
    // close changes.
    if (adjustedClose != record.close) {
        if (record.close != 0.0f) {
            const float ratio = adjustedClose / record.close;
            record.open *= ratio;
            record.high *= ratio;
            record.low *= ratio;
        }
        record.close = adjustedClose;
    }
    return record;
}

std::optional<DataRecord> ConvertRecordLine(std::string_view line) {
    const auto date = ReadStoredDate(Field(line, 0));
    // The date is checked as a calendar date before the line is split.
    if (!date || !date->ok())
        return std::nullopt;
    return ConvertFields(SplitRecordLine(line), StoredDateToNumber(Field(line, 0)));
}

std::optional<DataRecord> ConvertRecord(const RecordLine& record, std::chrono::year currentYear) {
    return ConvertFields(record, StoredDateNumber(record.fields[0], currentYear));
}

ConversionReport MetaStockConversion::Convert(const SymbolList& symbols, const std::filesystem::path& target,
                                              ConversionObserver& observer) {
    ConversionReport report;
    MetaStockRun run(target);
    const auto total = static_cast<std::int64_t>(symbols.size());
    std::size_t done = 0;
    // Cancellation is checked before each symbol, so the current one always finishes.
    for (; done < symbols.size() && !observer.Cancelled(); ++done) {
        // These are the symbols after the current one; past the last symbol the span is empty.
        const auto upcoming = std::span(symbols).subspan(done + 1);
        if (auto reason = run.Convert(symbols[done], dataFolder_, upcoming))
            report.skipped.push_back({symbols[done], std::move(*reason)});
        // Progress counts the symbols handled, starting from 1.
        observer.Report(static_cast<std::int64_t>(done + 1), total);
    }
    report.cancelled = done < symbols.size();
    // Finish can fail symbols already counted as handled, and these join the skipped list.
    for (SkippedSymbol& failed : run.Finish())
        report.skipped.push_back(std::move(failed));
    report.notes = run.Notes();
    // The converted count is the handled count minus the skipped count, never below zero: 10
    // handled with 2 skipped gives 8.
    report.converted = done > report.skipped.size() ? done - report.skipped.size() : 0;
    return report;
}

ConversionReport ConvertToMetaStock(const SymbolList& symbols, const std::filesystem::path& dataFolder,
                                    const std::filesystem::path& outputFolder) {
    UnwatchedConversion observer;
    return MetaStockConversion(dataFolder).Convert(symbols, outputFolder, observer);
}

} // namespace tessaly
