// SPDX-License-Identifier: GPL-3.0-or-later
// Translates a fuzzed chart API answer into the answer lines of each request form: history, currency
// pair in each periodicity, and recent quote, as a good and as a refused answer. Input: the JSON body.
#include "core/sources/chartapisource.h"
#include "fuzzsupport.h"

#include <cstdint>

namespace {

// 1 January 2000 to 1 January 2030: wide enough for any answer the fixtures hold.
constexpr std::int64_t kFrom = 946684800;
constexpr std::int64_t kTo = 1893456000;

template <typename Translate>
void Guarded(Translate translate) {
    try {
        translate();
    } catch (const tessaly::HttpError&) {
        // A body that is not JSON is a passing trouble the engine retries, not a fault.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(tessaly::fuzz::AsText(data, size));
    for (const int status : {200, 404}) {
        Guarded([&] { tessaly::TranslateHistorical(body, status, kFrom, kTo); });
        for (const tessaly::Periodicity period :
             {tessaly::Periodicity::Daily, tessaly::Periodicity::Weekly, tessaly::Periodicity::Monthly})
            Guarded([&] { tessaly::TranslateCurrency(body, status, "EURUSD", period, kFrom, kTo); });
        Guarded([&] { tessaly::TranslateRecentQuote(body, status, "AAPL"); });
    }
    return 0;
}
