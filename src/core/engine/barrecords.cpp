// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barrecords.h"

#include "core/base/fixedtext.h"
#include "core/datafile/calendar.h"
#include "core/engine/barcheck.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tessaly {

namespace {

// The digits after the decimal point of a number's text.
int DecimalsOf(std::string_view text) {
    const auto point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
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

// The record of a bar rescaled to adjusted prices; false, with nothing appended, when the bar needs
// no rescaling.
bool AppendRescaledRecord(std::string& record, const Bar& bar) {
    if (!IsPositive(bar.adjustedClose) || bar.close == bar.adjustedClose)
        return false;
    const double factor = bar.adjustedClose / bar.close;
    const PlainText adjusted(bar.adjustedClose);
    const int decimals = std::max(2, DecimalsOf(adjusted.View()));
    record += StoredText(bar.date);
    for (const double price : {bar.open * factor, bar.high * factor, bar.low * factor, bar.adjustedClose})
        AppendPrice(record, FixedText(price, decimals).View());
    AppendTail(record, bar, adjusted.View());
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
    if (AppendRescaledRecord(block, bar))
        return true;
    AppendPlainRecord(block, bar);
    return false;
}

} // namespace tessaly
