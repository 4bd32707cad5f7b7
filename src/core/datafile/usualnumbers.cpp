// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/usualnumbers.h"

#include "core/datafile/plainnumbers.h"

#include <array>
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
constexpr std::ptrdiff_t kBefore = 8;
constexpr unsigned kNoPoint = 64;
constexpr unsigned kNoFraction = 8;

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

// A number's digit values, one a byte with the first the most significant, behind leading zeros,
// and the power of ten its point divides them by.
struct DigitsAndPower {
    std::uint64_t digits;
    double power;
};

// The top `count` bytes of a word, for `count` from 0 to 8.
constexpr std::array<std::uint64_t, 9> kTopBytes = [] {
    std::array<std::uint64_t, 9> masks{};
    for (unsigned count = 1; count <= 8; ++count)
        masks[count] = ~std::uint64_t{0} << (8 * (8 - count));
    return masks;
}();

// The number of `length` characters ending just before `stop`, of which the eight bytes before can
// be read, with `fraction` digits after its point (8 without one): ScanPlainDecimal's value is the
// one division of them. The bytes are read ending at the number, so its last digit is already in
// place and only the point and what comes before the number are to be taken out.
DigitsAndPower UsualNumber(const char* stop, unsigned length, unsigned fraction) {
    constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, stop - sizeof bytes, sizeof bytes);
    // The digits before the point moved up one byte over it; without one nothing moves.
    const std::uint64_t after = kTopBytes[fraction];
    bytes = (bytes & after) | ((bytes << 8) & ~after);
    const bool point = fraction < 8;
    const std::uint64_t digits = kTopBytes[length - (point ? 1 : 0)];
    return {(bytes & digits) - (digits & (kEveryByte * '0')),
            plainnumbers_detail::kPowersOfTen[point ? fraction : 0]};
}

// The values of two numbers' digits, each of up to eight, divided by their powers of ten: the
// integers are exact, so each quotient rounds as one division alone does.
__m128d TwoValues(const DigitsAndPower& first, const DigitsAndPower& second) {
    const __m128i bytes =
        _mm_set_epi64x(static_cast<long long>(second.digits), static_cast<long long>(first.digits));
    // Pairs of digits, then fours, then eights, the more significant ones first in each.
    const __m128i pairs =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                      _mm_srli_epi16(bytes, 8));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
    const __m128i eights =
        _mm_add_epi64(_mm_mul_epu32(fours, _mm_set1_epi64x(10000)), _mm_srli_epi64(fours, 32));
    // Below 10^8, each fits the low half of its lane.
    const __m128d values = _mm_cvtepi32_pd(_mm_shuffle_epi32(eights, _MM_SHUFFLE(3, 1, 2, 0)));
    return _mm_div_pd(values, _mm_set_pd(second.power, first.power));
}

} // namespace

bool ReadUsualNumbers(const char* line, const char*& p, const char* end, double (&values)[6], int& count,
                      SixthNumber sixth) {
    static_assert(std::endian::native == std::endian::little);
    LineMasks masks;
    if (p - line < kBefore || end - p < kReadable || !MaskLine(p, masks) || !AreUsualNumbers(masks))
        return false;
    std::uint64_t commas = masks.commas;
    // Four commas before the fifth number; one after it at most, as the loop below finds.
    std::uint64_t fourth = commas & (commas - 1);
    fourth &= fourth - 1;
    fourth &= fourth - 1;
    if (fourth == 0)
        return false;
    std::uint64_t points = masks.points;
    unsigned start = 0;
    DigitsAndPower numbers[6] = {};
    // The number from `start` up to the next comma or the line break.
    const auto next = [&] {
        const unsigned stop = commas != 0 ? static_cast<unsigned>(std::countr_zero(commas)) : masks.length;
        commas &= commas - 1;
        // The next point is this number's when it comes before the number's end.
        const unsigned point = points != 0 ? static_cast<unsigned>(std::countr_zero(points)) : kNoPoint;
        const bool here = point < stop;
        points = here ? points & (points - 1) : points;
        const DigitsAndPower number =
            UsualNumber(p + stop, stop - start, here ? stop - point - 1 : kNoFraction);
        start = stop + 1;
        return number;
    };
    // Unrolled, each number's place is known when it is compiled.
#pragma GCC unroll 5
    for (std::size_t i = 0; i < 5; ++i)
        numbers[i] = next();
    count = 5;
    // A sixth number is the last: the line ends at the comma after a seventh.
    numbers[5] = {0, 1};
    if (start <= masks.length) {
        if (commas != 0)
            return false;
        if (sixth == SixthNumber::Read)
            numbers[5] = next();
        count = 6;
    }
    _mm_storeu_pd(values, TwoValues(numbers[0], numbers[1]));
    _mm_storeu_pd(values + 2, TwoValues(numbers[2], numbers[3]));
    _mm_storeu_pd(values + 4, TwoValues(numbers[4], numbers[5]));
    p += masks.length;
    return true;
}

#else

bool ReadUsualNumbers(const char*, const char*&, const char*, double (&)[6], int&, SixthNumber) {
    return false;
}

#endif

} // namespace tessaly
