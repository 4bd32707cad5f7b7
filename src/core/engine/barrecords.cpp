// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/barrecords.h"

#include "core/base/fixedtext.h"
#include "core/datafile/calendar.h"
#include "core/datafile/textfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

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

// Sorts bars oldest first, keeping the order of bars of one date. Services send their bars in
// order, mostly newest first; those are turned round rather than sorted.
void SortByDate(std::vector<Bar>& bars) {
    const auto newestFirst = [](const Bar& a, const Bar& b) { return a.date <= b.date; };
    if (std::adjacent_find(bars.begin(), bars.end(), newestFirst) == bars.end())
        std::reverse(bars.begin(), bars.end());
    else if (!std::is_sorted(bars.begin(), bars.end(),
                             [](const Bar& a, const Bar& b) { return a.date < b.date; }))
        std::stable_sort(bars.begin(), bars.end(),
                         [](const Bar& a, const Bar& b) { return a.date < b.date; });
}

} // namespace

bool IsPositive(double value) {
    return std::isfinite(value) && value > 0;
}

bool IsUsableBar(const Bar& bar) {
    return bar.date.ok() && IsPositive(bar.open) && IsPositive(bar.high) && IsPositive(bar.low) &&
           IsPositive(bar.close) && bar.high >= bar.low && !std::isnan(bar.adjustedClose);
}

std::string PriceText(double value) {
    return std::string(PlainText(value).View());
}

int CleanBars(std::vector<Bar>& bars) {
    const auto size = bars.size();
    std::erase_if(bars, [](const Bar& bar) { return !IsUsableBar(bar); });
    const auto dropped = static_cast<int>(size - bars.size());
    SortByDate(bars);
    // Of the bars of one date the last one sent wins: a service corrects a day by sending it again.
    auto kept = bars.begin();
    for (const Bar& bar : bars) {
        if (kept != bars.begin() && std::prev(kept)->date == bar.date)
            *std::prev(kept) = bar;
        else
            *kept++ = bar;
    }
    bars.erase(kept, bars.end());
    return dropped;
}

std::string RecordOf(const Bar& bar) {
    std::string record;
    AppendPlainRecord(record, bar);
    return record;
}

BarRecords AppendRecordsOfBars(std::string& block, const std::vector<Bar>& bars) {
    BarRecords written;
    // A record seldom takes more than 64 bytes; one reservation spares the block its regrowth.
    block.reserve(block.size() + bars.size() * 64);
    for (const Bar& bar : bars) {
        block += TextFile::kLineBreak;
        if (AppendRescaledRecord(block, bar))
            written.rescaled = true;
        else
            AppendPlainRecord(block, bar);
        ++written.count;
    }
    return written;
}

} // namespace tessaly
