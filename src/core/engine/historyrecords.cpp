// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/historyrecords.h"

#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/engine/quotedates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tessaly {

namespace {

// Only these two spellings match; other capitalisations do not count as not found.
bool ContainsNotFound(std::string_view line) {
    return line.find("Not Found") != std::string_view::npos ||
           line.find("not found") != std::string_view::npos;
}

// The digits after the decimal point of a number's text.
int DecimalsOf(std::string_view text) {
    // Only digits right after the first '.' count: "12.340" gives 3, "12" and "12." give 0.
    const auto point = text.find('.');
    if (point == std::string_view::npos)
        return 0;
    int digits = 0;
    for (std::size_t i = point + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    return digits;
}

// A price with a fixed number of decimals, as "%.*f" writes it.
void AppendFixed(std::string& text, double value, int decimals) {
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    // When the text does not fit the buffer nothing is appended, leaving the field empty.
    if (result.ec == std::errc())
        text.append(buffer.data(), result.ptr);
}

// A record's fields: date, open, high, low, close, volume, and the adjusted close as the rest of
// the line. Nothing when the record has no adjusted close.
std::optional<std::array<std::string_view, 7>> SplitAdjustedRecord(std::string_view record) {
    std::array<std::string_view, 7> fields{};
    std::string_view rest = record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The seventh field takes no comma search, so it keeps any commas after it. Fewer than
        // seven fields gives nothing: "d,o,h,l,c,v" fails at the sixth.
        const auto comma = i + 1 < fields.size() ? rest.find(',') : std::string_view::npos;
        fields[i] = rest.substr(0, comma);
        if (comma == std::string_view::npos) {
            if (i + 1 < fields.size())
                return std::nullopt;
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return fields;
}

// A history line as a stored record; nothing for the header, page markup and unusable currency
// lines.
std::optional<std::string> RecordOfLine(const std::string& line, bool currency) {
    // The header is told apart only by its leading 'D'.
    if (line.empty() || line.front() == '<' || line.front() == 'D')
        return std::nullopt;
    std::string record = line;
    if (currency) {
        // Currency lines are reshaped first, so their date is already ISO when checked below.
        std::optional<std::string> reshaped = ReshapeCurrencyLine(line);
        if (!reshaped)
            return std::nullopt;
        record = std::move(*reshaped);
    }
    const std::string_view date = FirstField(record);
    // An ISO date becomes the stored form; any other first field is kept as it stands.
    if (IsIsoDate(date))
        record = IsoDateToStored(date) + record.substr(date.size());
    return record;
}

} // namespace

bool IsPositive(double value) {
    return std::isfinite(value) && value > 0;
}

std::optional<std::string> ReshapeCurrencyLine(std::string_view line) {
    // Fields count from zero: the third holds the date digits, and the volume field is never
    // copied.
    const auto date = DateOfDigits(Field(line, 2).substr(0, 8));
    if (!date || std::chrono::weekday(std::chrono::sys_days(*date)) == std::chrono::Saturday)
        return std::nullopt;
    const std::string_view close = Field(line, 7);
    std::string reshaped = IsoText(*date);
    for (std::size_t field = 4; field <= 7; ++field) {
        reshaped += ',';
        reshaped += Field(line, field);
    }
    // Close is repeated as the adjusted close, so Rescale never changes a reshaped currency line.
    reshaped += ",0,";
    reshaped += close;
    return reshaped;
}

bool Rescale(std::string& record) {
    const auto split = SplitAdjustedRecord(record);
    if (!split)
        return false;
    const auto& fields = *split;
    const double close = ReadDecimal(fields[4]);
    const double adjusted = ReadDecimal(fields[6]);
    // Equal close and adjusted close leave the record as it is and report no rescale.
    if (!IsPositive(close) || !IsPositive(adjusted) || close == adjusted)
        return false;
    // Example: close 20.00 and adjusted 10.000 give factor 0.5 and 3 decimals, so an open of 21.4
    // becomes 10.700.
    const double factor = adjusted / close;
    const int decimals = std::max(2, DecimalsOf(fields[6]));
    std::string rebuilt;
    rebuilt.reserve(record.size() + 16);
    rebuilt += fields[0];
    for (std::size_t field = 1; field <= 3; ++field) {
        rebuilt += ',';
        AppendFixed(rebuilt, ReadDecimal(fields[field]) * factor, decimals);
    }
    rebuilt += ',';
    AppendFixed(rebuilt, adjusted, decimals);
    rebuilt += ',';
    // Volume is copied untouched and the adjusted-close text is kept verbatim at the end, so the
    // record keeps seven fields.
    rebuilt += fields[5];
    rebuilt += ',';
    rebuilt += fields[6];
    record = std::move(rebuilt);
    return true;
}

HistoryRecords ReadHistoryRecords(const std::vector<std::string>& lines, bool currency,
                                  std::chrono::year_month_day skipDate) {
    HistoryRecords read;
    for (const std::string& line : lines) {
        // The read ends at once; records gathered before this line stay in the result.
        if (ContainsNotFound(line)) {
            read.notFound = true;
            return read;
        }
        std::optional<std::string> record = RecordOfLine(line, currency);
        if (!record)
            continue;
        const auto date = ReadStoredDate(FirstField(*record));
        // The date is read before Rescale, which keeps the first field; a record skipped below can
        // still set rescaled.
        if (Rescale(*record))
            read.rescaled = true;
        // An unreadable date never equals skipDate, so such a record is kept.
        if (date == skipDate)
            continue;
        read.records.push_back(std::move(*record));
    }
    // Quote-service answers arrive newest first and are reversed to oldest first; currency answers
    // already are.
    if (!currency)
        std::reverse(read.records.begin(), read.records.end());
    return read;
}

} // namespace tessaly
