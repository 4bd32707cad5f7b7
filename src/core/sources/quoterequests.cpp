// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/quoterequests.h"

#include "core/datafile/securityfiles.h"

#include <array>
#include <cstdio>
#include <utility>

namespace tessaly {

namespace {

// Looked up by exact name, so only these seven upper-case pairs get an "&em=" key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kPairKeys = {{
    {"EURCHF", "&em=106"},
    {"EURGBP", "&em=88"},
    {"EURJPY", "&em=84"},
    {"EURUSD", "&em=83"},
    {"GBPUSD", "&em=86"},
    {"USDCHF", "&em=85"},
    {"USDJPY", "&em=87"},
}};

bool IsUnreserved(char c) {
    // The ranges are plain ASCII, so every byte of 0x80 and up, such as each byte of a UTF-8
    // letter, is encoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// A date's pieces as the requests carry them: YYYY, the month counted from 0 as two digits (MM0),
// and DD.
struct QueryDatePieces {
    std::string year;
    std::string monthOffset;
    std::string day;
};

QueryDatePieces PiecesOf(std::chrono::year_month_day date) {
    char year[16];
    char monthOffset[16];
    char day[16];
    std::snprintf(year, sizeof year, "%04d", static_cast<int>(date.year()));
    // The month counts from 0: January gives "00" and December "11"; years are padded to four
    // digits and days to two.
    std::snprintf(monthOffset, sizeof monthOffset, "%02u", static_cast<unsigned>(date.month()) - 1);
    std::snprintf(day, sizeof day, "%02u", static_cast<unsigned>(date.day()));
    return {year, monthOffset, day};
}

// The historical request's "&g=" value.
char PeriodLetter(Periodicity periodicity) {
    switch (periodicity) {
    case Periodicity::Daily:
        return 'd';
    case Periodicity::Weekly:
        return 'w';
    case Periodicity::Monthly:
        break;
    }
    // Monthly, and any value outside the three enumerators, gives 'm'.
    return 'm';
}

// The currency request's "&p=" value.
std::string_view PeriodNumber(Periodicity periodicity) {
    switch (periodicity) {
    case Periodicity::Daily:
        return "8";
    case Periodicity::Weekly:
        return "9";
    case Periodicity::Monthly:
        break;
    }
    // Monthly, and any value outside the three enumerators, gives "10".
    return "10";
}

} // namespace

std::string RequestText(const QuoteRequest& request) {
    switch (request.form) {
    case QuoteRequest::Form::Historical:
        return HistoricalRequest(request.symbol, request.first, request.last, request.periodicity);
    case QuoteRequest::Form::Currency:
        return CurrencyRequest(request.symbol, request.first, request.last, request.periodicity);
    case QuoteRequest::Form::RecentQuote:
        return RecentQuoteRequest(request.symbol);
    case QuoteRequest::Form::QuotePage:
        break;
    }
    // The quote page form, and any form outside the enumerators, gets the quote page request.
    return QuotePageRequest(request.symbol);
}

bool IsCurrencyPair(std::string_view symbol) {
    return symbol.find('$') != std::string_view::npos;
}

std::string CurrencyPairOf(std::string_view symbol) {
    // "$eurusd" gives "EURUSD"; a symbol of six characters or fewer is kept whole, so "$eur" gives
    // "$EUR".
    return ToUpperAscii(symbol.size() > 6 ? symbol.substr(symbol.size() - 6) : symbol);
}

std::string_view CurrencyPairKey(std::string_view pair) {
    for (const auto& [name, key] : kPairKeys) {
        if (name == pair)
            return key;
    }
    return {};
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (IsUnreserved(c)) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            // The high and low four bits pick the two hex digits: a blank (0x20) becomes "%20" and
            // "^" (0x5E) "%5E".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0f];
        }
    }
    return encoded;
}

std::string HistoricalRequest(std::string_view symbol, std::chrono::year_month_day first,
                              std::chrono::year_month_day last, Periodicity periodicity) {
    const QueryDatePieces a = PiecesOf(first);
    const QueryDatePieces b = PiecesOf(last);
    // The symbol is encoded, so "^GSPC" goes out as "s=%5EGSPC".
    std::string request = "table.csv?s=" + PercentEncode(symbol);
    // a, b and c carry the first date and d, e and f the last, each month counted from 0, so a
    // first date in March gives "&a=02".
    request += "&a=" + a.monthOffset + "&b=" + a.day + "&c=" + a.year;
    request += "&d=" + b.monthOffset + "&e=" + b.day + "&f=" + b.year;
    request += "&g=";
    request += PeriodLetter(periodicity);
    request += "&ignore=.csv";
    return request;
}

std::string CurrencyRequest(std::string_view symbol, std::chrono::year_month_day first,
                            std::chrono::year_month_day last, Periodicity periodicity) {
    const QueryDatePieces a = PiecesOf(first);
    const QueryDatePieces b = PiecesOf(last);
    // Only the six-character pair is sent; whatever comes before it in the symbol is dropped.
    const std::string pair = CurrencyPairOf(symbol);
    const std::string encodedPair = PercentEncode(pair);
    std::string request = "FOREXQUOTE.txt?d=d&m=5";
    // A pair without a key appends nothing here, and the request goes out without "&em=".
    request += CurrencyPairKey(pair);
    request += "&p=";
    request += PeriodNumber(periodicity);
    request += "&df=" + a.day + "&mf=" + a.monthOffset + "&yf=" + a.year;
    request += "&dt=" + b.day + "&mt=" + b.monthOffset + "&yt=" + b.year;
    // The encoded pair fills both "&f=" and "&cn=".
    request += "&f=" + encodedPair;
    request += "&e=.txt&dtf=1&tmf=1&MSOR=0&cn=" + encodedPair;
    request += "&sep=1&sep2=1&datf=1&at=0&fsp=1";
    return request;
}

std::string RecentQuoteRequest(std::string_view symbol) {
    // The symbol is the only variable part; the "&f=" letters stay the same for every symbol.
    return "d/quotes.csv?s=" + PercentEncode(symbol) + "&f=sl1d1c1ohgv";
}

std::string QuotePageRequest(std::string_view symbol) {
    return "q?s=" + PercentEncode(symbol);
}

std::string JoinUrl(std::string_view base, std::string_view request) {
    std::string url(base);
    // An empty base leaves the request alone, and a base that already ends in "/" gets no second
    // one.
    if (!url.empty() && url.back() != '/')
        url += '/';
    url += request;
    return url;
}

} // namespace tessaly
