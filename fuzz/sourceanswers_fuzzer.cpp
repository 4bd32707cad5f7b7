// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a fuzzed answer body as every quote source reads its answers: a chart API history and recent
// quote, Tiingo's prices, the CSV service's history, currency and recent-quote answers and the quote
// page. Input: the body.
#include "core/sources/chartanswer.h"
#include "core/sources/csvanswer.h"
#include "core/sources/quotepageanswer.h"
#include "core/sources/tiingoanswer.h"
#include "fuzzsupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono;
    const std::string_view body = tessaly::fuzz::AsText(data, size);
    tessaly::ExchangeCalendar calendar;
    const tessaly::ChartWindow window{year(2000) / 1 / 1, year(2030) / 1 / 1, 1893456000};
    // Only that reading ends, whatever the answer, counts; what it reads is thrown away.
    for (const int status : {200, 400}) {
        (void)tessaly::ReadChartHistory(body, status, window, calendar);
        (void)tessaly::ReadChartRecentQuote(body, status, calendar);
    }
    (void)tessaly::ReadTiingoPrices(body);
    (void)tessaly::ReadHistoryAnswer(body);
    (void)tessaly::ReadCurrencyAnswer(body);
    (void)tessaly::ReadRecentQuoteAnswer(body);
    (void)tessaly::ReadIndexQuotePage(body, year(2024));
    return 0;
}
