// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/recordnumbers.h"

#include "core/datafile/plainnumbers.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly {

#if defined(__SSE2__)

namespace {

// The bytes of a line's numbers by kind, one bit per byte from the start of them.
struct LineMasks {
    std::uint64_t commas = 0;
    std::uint64_t points = 0;
    unsigned length = 0; // up to the line break
};

constexpr int kChunks = 3; // a line of numbers of up to 48 bytes
constexpr std::ptrdiff_t kChunk = 16;
constexpr std::ptrdiff_t kReadable = 64;
constexpr unsigned kNoPoint = 64;

std::uint64_t Bits(__m128i set, int chunk) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(set))) << (16 * chunk);
}

// The commas and points of the line from `p` up to its break; false when a byte before the break is
// none of those nor a digit, or there is no break within 48 bytes.
bool MaskLine(const char* p, LineMasks& masks) {
    std::uint64_t allowed = 0;
    // Unrolled, each chunk's shift is known when it is compiled.
#pragma GCC unroll 3
    for (int chunk = 0; chunk < kChunks; ++chunk) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kChunk * chunk));
        const __m128i commas = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(','));
        const __m128i points = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
        // A digit less '0' is 0 to 9, any other byte wraps to more.
        const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        masks.commas |= Bits(commas, chunk);
        masks.points |= Bits(points, chunk);
        allowed |= Bits(_mm_or_si128(_mm_or_si128(commas, points), digits), chunk);
        if (const std::uint64_t ends = Bits(breaks, chunk); ends != 0) {
            masks.length = static_cast<unsigned>(std::countr_zero(ends));
            const std::uint64_t line = (std::uint64_t{1} << masks.length) - 1;
            masks.commas &= line;
            masks.points &= line;
            return masks.length > 0 && (allowed & line) == line;
        }
    }
    return false;
}

// Whether the numbers between the commas are each digits with at most one point among them, at
// least one digit and at most eight characters.
bool AreUsualNumbers(const LineMasks& masks) {
    const std::uint64_t commas = masks.commas;
    const std::uint64_t points = masks.points;
    const std::uint64_t all = (std::uint64_t{1} << masks.length) - 1;
    const std::uint64_t starts = ((commas << 1) | 1) & all; // each one's first byte
    const std::uint64_t ends = (commas >> 1) | (std::uint64_t{1} << (masks.length - 1)); // and its last
    // The comma or point after each point: adding one above a point carries through the bytes that
    // are neither and stops at the next one that is.
    const std::uint64_t afterPoints = (~(points | commas) + (points << 1)) & (points | commas);
    // Bit i stays set while the 9 bytes from byte i hold no comma.
    std::uint64_t run = ~commas & all;
    run &= run >> 1;
    run &= run >> 2;
    run &= run >> 4;
    run &= run >> 1;
    return (commas & (starts | ends)) == 0 && // no empty number
           (afterPoints & points) == 0 &&     // at most one point in one
           (points & starts & ends) == 0 &&   // none that is "."
           run == 0;                          // none longer than eight characters
}

// A number's digits as an integer and the power of ten its point divides them by, both exact.
struct DigitsAndPower {
    double digits;
    double power;
};

// The number of `length` characters at `text`, eight of which can be read, with its point at
// `point` (`length` or more without one): ScanPlainDecimal's value is the one division of them.
DigitsAndPower UsualNumber(const char* text, unsigned length, unsigned point) {
    constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, sizeof bytes);
    unsigned count = length;
    unsigned fraction = 0;
    if (point < length) {
        // The point taken out, the digits after it moved down one byte.
        const std::uint64_t before = (std::uint64_t{1} << (8 * point)) - 1;
        bytes = (bytes & before) | ((bytes >> 8) & ~before);
        --count;
        fraction = count - point;
    }
    // Digit values, the first the most significant, behind leading zeros: eight digits at once.
    bytes = ((bytes - kEveryByte * '0') << (8 * (8 - count)));
    bytes = (bytes * 10) + (bytes >> 8);
    constexpr std::uint64_t kPairs = 0x000000FF000000FFULL;
    bytes = (((bytes & kPairs) * (100 + (1000000ULL << 32))) +
             (((bytes >> 16) & kPairs) * (1 + (10000ULL << 32)))) >>
            32;
    return {static_cast<double>(static_cast<std::uint32_t>(bytes)),
            plainnumbers_detail::kPowersOfTen[fraction]};
}

} // namespace

bool ReadUsualNumbers(const char*& p, const char* end, double (&values)[5]) {
    static_assert(std::endian::native == std::endian::little);
    LineMasks masks;
    if (end - p < kReadable || !MaskLine(p, masks) || !AreUsualNumbers(masks))
        return false;
    std::uint64_t commas = masks.commas;
    // Four commas before the fifth number, and at most one after it.
    std::uint64_t fourth = commas & (commas - 1);
    fourth &= fourth - 1;
    fourth &= fourth - 1;
    if (fourth == 0)
        return false;
    std::uint64_t points = masks.points;
    unsigned start = 0;
    DigitsAndPower numbers[5] = {};
    // Unrolled, each number's place is known when it is compiled.
#pragma GCC unroll 5
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const unsigned stop = commas != 0 ? static_cast<unsigned>(std::countr_zero(commas)) : masks.length;
        commas &= commas - 1;
        // The next point is this number's when it comes before the number's end.
        const unsigned point = points != 0 ? static_cast<unsigned>(std::countr_zero(points)) : kNoPoint;
        const bool here = point < stop;
        points = here ? points & (points - 1) : points;
        numbers[i] = UsualNumber(p + start, stop - start, here ? point - start : kNoPoint);
        start = stop + 1;
    }
    // Two divisions at a time, each rounding as one alone does.
    const auto divide = [&numbers](std::size_t i) {
        return _mm_div_pd(_mm_set_pd(numbers[i + 1].digits, numbers[i].digits),
                          _mm_set_pd(numbers[i + 1].power, numbers[i].power));
    };
    _mm_storeu_pd(values, divide(0));
    _mm_storeu_pd(values + 2, divide(2));
    values[4] = numbers[4].digits / numbers[4].power;
    if (commas != 0)
        return false;
    p += masks.length;
    return true;
}

#else

bool ReadUsualNumbers(const char*&, const char*, double (&)[5]) {
    return false;
}

#endif

} // namespace tessaly
