// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barrecords.h"

#include "core/base/fixedtext.h"
#include "core/datafile/calendar.h"
#include "core/engine/barcheck.h"
#include "core/engine/pricetext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace tessaly {

namespace {

// The digits after the decimal point of a number's text.
int DecimalsOf(std::string_view text) {
    // Looked for from the end, as a price's point is near it: a search from the start would call a
    // library function for a few characters.
    for (std::size_t at = text.size(); at > 0; --at) {
        if (text[at - 1] == '.')
            return static_cast<int>(text.size() - at);
    }
    return 0;
}

// A number's text in a buffer of Size bytes; empty when it does not fit. The buffer lives on the
// stack, so a record is written without a text of its own for each price.
template <std::size_t Size>
struct NumberText {
    std::array<char, Size> buffer;
    std::size_t size = 0;

    std::string_view View() const { return {buffer.data(), size}; }

protected:
    void Take(std::to_chars_result result) {
        size = result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - buffer.data()) : 0;
    }
};

// The shortest text without an exponent.
struct PlainText : NumberText<64> {
    explicit PlainText(double value) {
        Take(std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed));
    }
};

// A price with a fixed number of decimals, as "%.*f" writes it.
struct FixedText : NumberText<400> {
    FixedText(double value, int decimals) {
        Take(FixedChars(buffer.data(), buffer.data() + buffer.size(), value, decimals));
    }
};

void AppendTail(std::string& record, const Bar& bar, std::string_view adjusted) {
    char volume[24];
    const auto end = std::to_chars(volume, volume + sizeof volume, bar.volume).ptr;
    record += ',';
    record.append(volume, end);
    record += ',';
    record += adjusted;
}

void AppendPrice(std::string& record, std::string_view price) {
    record += ',';
    record += price;
}

void AppendPlainRecord(std::string& record, const Bar& bar) {
    record += StoredText(bar.date);
    for (const double price : {bar.open, bar.high, bar.low, bar.close})
        AppendPrice(record, PlainText(price).View());
    AppendTail(record, bar, PlainText(bar.adjustedClose).View());
}

// A bar whose close and adjusted close differ is written rescaled to adjusted prices.
bool NeedsRescaling(const Bar& bar) {
    return IsPositive(bar.adjustedClose) && bar.close != bar.adjustedClose;
}

// The record of a bar rescaled to adjusted prices.
void AppendRescaledRecord(std::string& record, const Bar& bar) {
    const double factor = bar.adjustedClose / bar.close;
    const PlainText adjusted(bar.adjustedClose);
    const int decimals = std::max(2, DecimalsOf(adjusted.View()));
    record += StoredText(bar.date);
    for (const double price : {bar.open * factor, bar.high * factor, bar.low * factor, bar.adjustedClose})
        AppendPrice(record, FixedText(price, decimals).View());
    AppendTail(record, bar, adjusted.View());
}

// The quick way for the usual bar: the record written into a buffer on the stack, each number
// straight into its place, then appended in one piece. Every writer below returns false, having
// written part of the record at most, for a bar it leaves to the general way above.

// Room for a record of the usual bar: what goes before it, a date, five prices of 24 characters, a
// volume and commas.
constexpr std::size_t kQuickRecordRoom = 224;
// The most text before a record that goes with it into the quick writers' buffer.
constexpr std::size_t kMostBefore = 8;

// The most decimals WriteFixedPrice writes, and the powers of ten up to them.
constexpr int kMostFixedDecimals = 15;
constexpr std::array<double, 16> kPowersOfTenBelow16 = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A price's text of at most 24 characters on the stack, copied whole: the bytes past the text are
// written over by whatever comes next.
struct PriceBuffer {
    char text[24] = {};
    char* end = text;

    std::string_view View() const { return {text, end}; }
    void CopyTo(char*& out) const {
        std::memcpy(out, text, sizeof text);
        out += end - text;
    }
};

// The months' names, each with the hyphen after it ("Jan-"), as four bytes.
constexpr std::array<std::array<char, 4>, 12> kMonthsWithHyphen = [] {
    std::array<std::array<char, 4>, 12> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = {kMonthNames[i][0], kMonthNames[i][1], kMonthNames[i][2], '-'};
    return names;
}();

// "00" to "99".
constexpr std::array<std::array<char, 2>, 100> kTwoDigits = [] {
    std::array<std::array<char, 2>, 100> digits{};
    for (std::size_t i = 0; i < digits.size(); ++i)
        digits[i] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
    return digits;
}();

// 5-Jan-05, as StoredText writes it, for a calendar date of a year not below zero.
bool WriteStoredDate(char*& out, std::chrono::year_month_day date) {
    const auto day = static_cast<unsigned>(date.day());
    const auto month = static_cast<unsigned>(date.month());
    const int year = static_cast<int>(date.year());
    // Only a day after the 28th needs the length of its month.
    if (month - 1 >= 12 || day - 1 >= 31 || year < 0 || (day > 28 && !date.ok()))
        return false;
    if (day >= 10)
        *out++ = static_cast<char>('0' + day / 10);
    *out++ = static_cast<char>('0' + day % 10);
    *out++ = '-';
    std::memcpy(out, kMonthsWithHyphen[month - 1].data(), 4);
    out += 4;
    std::memcpy(out, kTwoDigits[static_cast<std::size_t>(year % 100)].data(), 2);
    out += 2;
    return true;
}

void WriteTail(char*& out, const Bar& bar, const PriceBuffer& adjusted) {
    *out++ = ',';
    if (bar.volume >= 0)
        WriteWholeNumber(out, static_cast<std::uint64_t>(bar.volume));
    else
        out = std::to_chars(out, out + 24, bar.volume).ptr;
    *out++ = ',';
    adjusted.CopyTo(out);
}

bool WritePlainRecord(char*& out, const Bar& bar) {
    if (!WriteStoredDate(out, bar.date))
        return false;
    for (const double price : {bar.open, bar.high, bar.low, bar.close}) {
        *out++ = ',';
        if (!WriteShortestPrice(out, price))
            return false;
    }
    PriceBuffer adjusted;
    if (!WriteShortestPrice(adjusted.end, bar.adjustedClose))
        return false;
    WriteTail(out, bar, adjusted);
    return true;
}

// The adjusted close with `decimals` digits after the point, no fewer than its shortest text has:
// that text with zeros after it. Below 10^15 once scaled, the value lies nearer to its shortest
// text than half a step of `decimals` digits, so the rounding gives that text.
bool WriteAdjustedClose(char*& out, double adjustedClose, const PriceBuffer& shortest, int decimals) {
    if (!(adjustedClose * kPowersOfTenBelow16[static_cast<std::size_t>(decimals)] < 1e15))
        return WriteFixedPrice(out, adjustedClose, decimals);
    const int has = DecimalsOf(shortest.View());
    if (has > decimals || decimals > kMostFixedDecimals)
        return false;
    shortest.CopyTo(out);
    if (has == 0 && decimals > 0)
        *out++ = '.';
    std::memcpy(out, "0000000000000000", 16);
    out += decimals - has;
    return true;
}

// A bar that needs rescaling (see AppendRescaledRecord).
bool WriteRescaledRecord(char*& out, const Bar& bar) {
    PriceBuffer adjusted;
    if (!WriteShortestPrice(adjusted.end, bar.adjustedClose) || !WriteStoredDate(out, bar.date))
        return false;
    const double factor = bar.adjustedClose / bar.close;
    const int decimals = std::max(2, DecimalsOf(adjusted.View()));
    const double prices[] = {bar.open * factor, bar.high * factor, bar.low * factor};
    if (!WriteFixedPrices(out, prices, decimals))
        return false;
    *out++ = ',';
    if (!WriteAdjustedClose(out, bar.adjustedClose, adjusted, decimals))
        return false;
    WriteTail(out, bar, adjusted);
    return true;
}

} // namespace

std::string PriceText(double value) {
    return std::string(PlainText(value).View());
}

std::string RecordOf(const Bar& bar) {
    std::string record;
    AppendPlainRecord(record, bar);
    return record;
}

bool AppendRecordOfBar(std::string& block, const Bar& bar) {
    bool usualShape = false;
    return AppendRecordOfBar(block, {}, bar, usualShape);
}

bool AppendRecordOfBar(std::string& block, std::string_view before, const Bar& bar, bool& usualShape) {
    const bool rescale = NeedsRescaling(bar);
    char record[kQuickRecordRoom];
    // Short text before the record goes with it in one piece.
    const std::size_t ahead = before.size() <= kMostBefore ? before.size() : 0;
    for (std::size_t i = 0; i < ahead; ++i)
        record[i] = before[i];
    char* const start = record + ahead;
    char* end = start;
    // The quick writers write nothing but a stored date (5-Jan-05) and plain decimals.
    usualShape = rescale ? WriteRescaledRecord(end, bar) : WritePlainRecord(end, bar);
    if (usualShape && ahead == before.size()) {
        block.append(record, static_cast<std::size_t>(end - record));
        return rescale;
    }
    block += before;
    if (usualShape)
        block.append(start, static_cast<std::size_t>(end - start));
    else if (rescale)
        AppendRescaledRecord(block, bar);
    else
        AppendPlainRecord(block, bar);
    return rescale;
}

} // namespace tessaly
