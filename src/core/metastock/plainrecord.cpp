// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/plainrecord.h"

#include "core/datafile/calendar.h"
#include "core/datafile/plainnumbers.h"
#include "core/metastock/metastockconversion.h"

#include <array>
#include <cstdint>

namespace tessaly {

// Reads the date and then the decimals from one pointer, `p`, which moves forward through the
// line; any failure gives nullopt so the caller can fall back to the slower readers.
std::optional<DataRecord> ConvertPlainLine(std::string_view line, std::chrono::year currentYear) {
    const char* p = line.data();
    const char* const end = p + line.size();
    DateNumber date;
    if (!ReadPlainStoredDate(p, end, currentYear, date))
        return std::nullopt;
    // Open, high, low, close, volume and the adjusted close when the line has one.
    std::array<double, 6> values{};
    std::size_t count = 0;
    while (true) {
        // A seventh value fails here before it is read, so a line holds at most six decimals. Each
        // decimal must be followed by the end of the line or by exactly one byte, which the `++p`
        // below skips without looking at it.
        if (count == values.size() || !ReadPlainDecimal(p, end, values[count]))
            return std::nullopt;
        ++count;
        if (p == end)
            break;
        ++p;
    }
    if (count < 5)
        return std::nullopt;
    // With only five values the close stands in for the adjusted close: 10, 12, 9, 11, 500 gives
    // an adjusted close of 11.
    const float adjusted = static_cast<float>(count == 6 ? values[5] : values[3]);
    return MakeRecord(date, {values[0], values[1], values[2], values[3], values[4]}, adjusted);
}

} // namespace tessaly
