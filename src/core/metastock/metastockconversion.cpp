// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/metastockconversion.h"

#include "core/base/numbers.h"
#include "core/base/trim.h"
#include "core/datafile/datafile.h"
#include "core/metastock/metastockdates.h"
#include "core/metastock/metastockrun.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace tessaly {

namespace {

// The value of a plain decimal of at most 15 digits (-12.50), as nearly every field holds; nullopt
// for any other text. Its digits and the power of ten are exact doubles, so the one division rounds
// exactly as ReadDecimal's reading does.
std::optional<double> PlainDecimalValue(std::string_view text) {
    constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr std::ptrdiff_t kMostDigits = 15;
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    // Wraps harmlessly past 19 digits: such a text is turned down below.
    std::uint64_t digitsValue = 0;
    const char* const first = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        digitsValue = digitsValue * 10 + static_cast<std::uint64_t>(*p - '0');
    std::ptrdiff_t digits = p - first;
    std::ptrdiff_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            digitsValue = digitsValue * 10 + static_cast<std::uint64_t>(*p - '0');
        fractionDigits = p - fraction;
        digits += fractionDigits;
    }
    if (p != end || digits == 0 || digits > kMostDigits)
        return std::nullopt;
    double value = static_cast<double>(digitsValue);
    if (fractionDigits > 0)
        value /= kPowersOfTen[static_cast<std::size_t>(fractionDigits)];
    return negative ? -value : value;
}

// ReadDecimal's value of a field, and whether the field starts with a number at all.
std::optional<double> FieldValue(std::string_view field) {
    if (const auto value = PlainDecimalValue(field))
        return value;
    if (!StartsWithNumber(field))
        return std::nullopt;
    return ReadDecimal(field);
}

// The record of a line's fields whose date reads as `date`; see ConvertRecordLine.
std::optional<DataRecord> ConvertFields(const RecordLine& line, DateNumber date) {
    std::array<double, 5> values{};
    for (std::size_t field = 1; field <= values.size(); ++field) {
        const auto value = FieldValue(line.fields[field]);
        if (!value)
            return std::nullopt;
        values[field - 1] = *value;
    }
    DataRecord record;
    record.date = metastock::ShortDate(date);
    record.open = static_cast<float>(values[0]);
    record.high = static_cast<float>(values[1]);
    record.low = static_cast<float>(values[2]);
    record.close = static_cast<float>(values[3]);
    record.volume = static_cast<float>(values[4] * 0.01);
    // A line without an adjusted close keeps its prices as read.
    const float adjusted =
        line.count > 6 ? static_cast<float>(FieldValue(line.fields[6]).value_or(0.0)) : record.close;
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
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const auto upcoming = std::span(symbols).subspan(i + 1);
        if (auto reason = run.Convert(symbols[i], dataFolder, upcoming))
            skipped.push_back({symbols[i], std::move(*reason)});
    }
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
