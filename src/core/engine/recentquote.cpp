// SPDX-License-Identifier: GPL-3.0-or-later
// The recent quote: read from the quote service and written as the data file's newest record.
#include "core/base/folders.h"
#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadfiles.h"
#include "core/engine/historyrecords.h"
#include "core/engine/quotedates.h"
#include "core/sources/quoterequests.h"

#include <cmath>

namespace tessaly {

namespace {

// The text after comma `commas` of line (empty when it has fewer commas).
std::string_view AfterComma(std::string_view line, std::size_t commas) {
    for (std::size_t i = 0; i < commas; ++i) {
        const auto comma = line.find(',');
        if (comma == std::string_view::npos)
            return {};
        line.remove_prefix(comma + 1);
    }
    return line;
}

std::string_view WithoutQuotes(std::string_view text) {
    if (text.starts_with('"')) {
        text.remove_prefix(1);
        if (text.ends_with('"'))
            text.remove_suffix(1);
    }
    return text;
}

// The month part of a stored date (5-Jan-07 gives Jan).
std::string_view MonthOfStored(std::string_view stored) {
    const auto hyphen = stored.find('-');
    std::string_view month =
        hyphen == std::string_view::npos ? std::string_view{} : stored.substr(hyphen + 1);
    return month.substr(0, month.find('-'));
}

} // namespace

bool Downloader::RecentValuesUsable() const {
    return IsPositive(recentOpen_) && IsPositive(recentHigh_) && IsPositive(recentLow_) &&
           std::isfinite(recentLast_) && recentLast_ >= recentLow_ && recentLast_ <= recentHigh_ &&
           recentQuoteDay_.has_value();
}

int Downloader::FetchRecentQuote(std::string_view symbol) {
    if (IsCurrencyPair(symbol) || !IsUsableSymbol(symbol))
        return 0;
    const Answer answer =
        Fetch(endpoints_.quoteHost, kQuoteHostName,
              QuoteRequest{.form = QuoteRequest::Form::RecentQuote, .symbol = std::string(symbol)}, false);
    if (answer.outcome == Outcome::Failed)
        return 0;
    bool unusable = answer.outcome != Outcome::Read;
    bool anyLine = false;
    for (const std::string& line : answer.lines) {
        if (unusable)
            break;
        anyLine = true;
        if (line.find(',') == std::string::npos) {
            unusable = true;
            break;
        }
        recentLast_ = ReadDecimal(Field(line, 1));
        if (recentLast_ == 0) {
            unusable = true;
            break;
        }
        recentQuoteDate_ = SlashDateToStored(WithoutQuotes(Field(line, 2)));
        recentQuoteDay_ = StoredDate(recentQuoteDate_);
        recentOpen_ = ReadDecimal(Field(line, 4));
        recentHigh_ = ReadDecimal(Field(line, 5));
        recentLow_ = ReadDecimal(Field(line, 6));
        recentVolume_ = ReadInteger(AfterComma(line, 7));
        // A quote before the opening ("N/A" prices) or with a date that names no day is no bar.
        if (!IsMonthName(MonthOfStored(recentQuoteDate_)) || !RecentValuesUsable()) {
            unusable = true;
            break;
        }
    }
    if (unusable)
        return FetchQuotePage(symbol);
    if (!anyLine)
        return 0;
    return WriteRecentQuoteRecord(symbol);
}

int Downloader::WriteRecentQuoteRecord(std::string_view symbol) {
    const auto path = ExistingSecurityFile(folders_.CurrentFolder(), symbol);
    if (!path)
        return 0;
    TextFile file(*path);
    if (!file.IsOpen())
        return 0;
    const auto fileLast = ReadStoredDate(GetLastDate(file));
    if (!fileLast || !recentQuoteDay_)
        return 0;
    std::string record(TextFile::kLineBreak);
    record += recentQuoteDate_;
    for (const double price : {recentOpen_, recentHigh_, recentLow_, recentLast_})
        record += "," + FormatPrice(price);
    record += "," + FormatInteger(recentVolume_);
    record += "," + FormatPrice(recentLast_);
    if (*recentQuoteDay_ == *fileLast)
        return ReplaceLastRecord(file, record) ? 1 : 0;
    // A quote that leaves a trading day out would leave a gap the next update never fills.
    if (*recentQuoteDay_ > *fileLast && NoWeekdayBetween(*fileLast, *recentQuoteDay_))
        return AppendRecords(file, record) ? 1 : 0;
    return 0;
}

} // namespace tessaly
