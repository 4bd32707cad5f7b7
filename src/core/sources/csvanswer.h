// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/quotesource.h"

#include <string_view>
#include <vector>

namespace tessaly {

// The answers of the CSV quote service and the currency server, read whole: an answer is taken only
// when every line reads, so that a page of HTML, a line of text or a cut last line changes nothing.
// A line that says "Not Found" makes the answer NotFound, as the services write it for a symbol they
// do not know.

// "Date,Open,High,Low,Close,Volume,Adj Close" and lines "YYYY-MM-DD,open,high,low,close,volume,adj",
// newest first as sent (the adjusted close may be missing: it is then the close).
Fetched<std::vector<Bar>> ReadHistoryAnswer(std::string_view body);

// "<TICKER>,<PER>,<DTYYYYMMDD>,..." and lines "PAIR,P,YYYYMMDD,time,open,high,low,close,volume",
// oldest first as sent. A Saturday's line (the server's copy of Friday) is left out.
Fetched<std::vector<Bar>> ReadCurrencyAnswer(std::string_view body);

// A quote whose open, high and low are prices and whose last price lies between its low and high.
bool IsUsableQuote(const Bar& quote);

// The recent-quote line "SYM",last,"M/D/YYYY",change,open,high,low,volume as the day's bar; BadAnswer
// when the quote is unusable (before the opening its prices are "N/A").
Fetched<Bar> ReadRecentQuoteAnswer(std::string_view body);

} // namespace tessaly
