// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/calendar.h"
#include "core/datafile/datenumber.h"

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly {

// The pieces of the one-pass readers of a data file's lines, the merge of a download's and the
// health check's: where a line ends and the stored date it starts with.

// The first '\r' or '\n' from `p`, or `end`; sixteen or eight bytes at a time where the processor
// and the byte order allow.
inline const char* LineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(breaks)); found != 0)
            return p + std::countr_zero(found);
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
        constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
        // The high bit of each zero byte, exactly: no carries run between the bytes.
        const auto zeroBytes = [](std::uint64_t word) { return ~(((word & kLow7) + kLow7) | word | kLow7); };
        for (; end - p >= 8; p += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t breaks =
                zeroBytes(word ^ (kEveryByte * '\r')) | zeroBytes(word ^ (kEveryByte * '\n'));
            if (breaks != 0)
                return p + std::countr_zero(breaks) / 8;
        }
    }
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Reads stored dates (5-Jan-05) and the comma after each as ReadPlainStoredDate does, remembering
// the text after the day of the last one: the records of a month share it, and of them only the
// day is read.
class PlainDateReader {
public:
    explicit PlainDateReader(std::chrono::year currentYear)
        : currentYear_(currentYear) {}

    // Moves `p` past the date and its comma; false, `p` untouched, where ReadPlainStoredDate reads
    // no date.
    bool Read(const char*& p, const char* end, std::chrono::year_month_day& date,
              std::chrono::sys_days& day) {
        if (end - p >= kShortest && IsDigit(p[0])) {
            const bool twoDigits = IsDigit(p[1]);
            const char* const q = p + (twoDigits ? 2 : 1);
            if (end - q >= kAfterDay && Rest(q) == rest_) {
                const unsigned number = twoDigits ? static_cast<unsigned>((p[0] - '0') * 10 + (p[1] - '0'))
                                                  : static_cast<unsigned>(p[0] - '0');
                if (number >= 1 && number <= longest_) {
                    date = month_ / std::chrono::day{number};
                    day = first_ + std::chrono::days{static_cast<int>(number) - 1};
                    p = q + kAfterDay;
                    return true;
                }
            }
        }
        DateNumber number;
        if (!ReadPlainStoredDate(p, end, currentYear_, number))
            return false;
        date = DateOf(number);
        day = std::chrono::sys_days{date};
        Remember(p - kAfterDay, date);
        return true;
    }

private:
    static constexpr std::ptrdiff_t kShortest = 9; // 5-Jan-05,
    static constexpr std::ptrdiff_t kAfterDay = 8; // -Jan-05,
    static_assert(kAfterDay == sizeof(std::uint64_t));

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // The eight bytes from the hyphen that ends the day (-Jan-05,) as one number.
    static std::uint64_t Rest(const char* text) {
        std::uint64_t rest = 0;
        std::memcpy(&rest, text, sizeof rest);
        return rest;
    }

    void Remember(const char* rest, std::chrono::year_month_day date) {
        rest_ = Rest(rest);
        month_ = date.year() / date.month();
        first_ = std::chrono::sys_days{month_ / 1};
        // ReadPlainStoredDate leaves 29 February to the general reading.
        longest_ = date.month() == std::chrono::February
                       ? 28
                       : static_cast<unsigned>((month_ / std::chrono::last).day());
    }

    static std::chrono::year_month_day DateOf(DateNumber number) {
        const std::int32_t value = number.Value();
        return std::chrono::year{value / 10000} /
               std::chrono::month{static_cast<unsigned>(value / 100 % 100)} /
               std::chrono::day{static_cast<unsigned>(value % 100)};
    }

    std::chrono::year currentYear_;
    std::uint64_t rest_ = 0; // no date's bytes are this: they hold no zero byte
    std::chrono::year_month month_{};
    std::chrono::sys_days first_{};
    unsigned longest_ = 0;
};

} // namespace tessaly
