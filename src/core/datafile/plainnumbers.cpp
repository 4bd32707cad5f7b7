// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/plainnumbers.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessaly {

namespace {

constexpr std::size_t kLongestNumber = 32;
// Fields a record line has: the date, five numbers and the adjusted close when there is one.
constexpr std::size_t kFewestFields = 6;

constexpr std::size_t kWord = 8;
// The text a 64-bit mask of one bit per byte covers.
constexpr std::size_t kMostMasked = 64;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::uint64_t Load(const char* data) {
    std::uint64_t word = 0;
    std::memcpy(&word, data, sizeof word);
    return word;
}

// The high bit of each byte of a word of bytes below 0x80 that is at least `least`: the sum carries
// into no other byte. A byte from 0x80 up gives nonsense here, and is turned down as none of the
// characters of a number.
std::uint64_t AtLeast(std::uint64_t word, unsigned char least) {
    return (word + kEveryByte * (0x80 - least)) & kHighBits;
}

// One bit for each byte of a word of high bits: bit i is the high bit of byte i.
std::uint64_t ByteBits(std::uint64_t highBits) {
    return (highBits * 0x0002040810204081ULL) >> 56;
}

// The characters of plain numbers, one bit per byte of the text (bit i for byte i).
struct NumberBytes {
    std::uint64_t commas;
    std::uint64_t points;
    std::uint64_t signs;
};

// The bytes of `text` (8 to 64 of them) by kind, eight at a time in a 64-bit word; false when a byte
// is none of them. The last word is read from the end of the text, so nothing past it is touched;
// bytes read twice get the same bits twice.
bool SortBytes(std::string_view text, NumberBytes& bytes) {
    std::uint64_t wrong = 0;
    bytes = {0, 0, 0};
    for (std::size_t i = 0; i < text.size(); i += kWord) {
        const std::size_t at = std::min(i, text.size() - kWord);
        const std::uint64_t word = Load(text.data() + at);
        // ',' '-' '.' '/' are 0x2c to 0x2f and the digits 0x30 to 0x39; the two low bits of the
        // first four, moved up to each byte's high bit, tell them apart.
        const std::uint64_t marks = AtLeast(word, ',') & ~AtLeast(word, '0');
        const std::uint64_t digits = AtLeast(word, '0') & ~AtLeast(word, '9' + 1);
        const std::uint64_t bit0 = (word << 7) & kHighBits;
        const std::uint64_t bit1 = (word << 6) & kHighBits;
        wrong |= ~(marks | digits) | (marks & bit0 & bit1);
        bytes.commas |= ByteBits(marks & ~bit0 & ~bit1) << at;
        bytes.points |= ByteBits(marks & bit1 & ~bit0) << at;
        // Minus signs are rare: their bits are gathered only where there are some.
        if (const std::uint64_t signs = marks & bit0 & ~bit1; signs != 0)
            bytes.signs |= ByteBits(signs) << at;
    }
    return (wrong & kHighBits) == 0;
}

// Whether `bits` holds more than 32 set bits in a row. Written out shift by shift: a loop over a
// table of shifts had the compiler build the table on the stack for every line, which cost more
// than the whole check.
bool HasRunOfMoreThan32(std::uint64_t bits) {
    bits &= bits >> 1;
    bits &= bits >> 2;
    bits &= bits >> 4;
    bits &= bits >> 8;
    bits &= bits >> 16; // bit i now says bits i to i + 31 are all set
    return (bits & (bits >> 1)) != 0;
}

// Every rule of a plain number checked for all numbers at once on the masks of their bytes.
bool AreWellFormed(const NumberBytes& bytes, std::size_t size) {
    const std::uint64_t commas = bytes.commas;
    const std::uint64_t points = bytes.points;
    const std::uint64_t signs = bytes.signs;
    const std::uint64_t all = (std::uint64_t{2} << (size - 1)) - 1;
    const std::uint64_t starts = (commas << 1) | 1;                              // each number's first byte
    const std::uint64_t ends = (commas >> 1) | (std::uint64_t{1} << (size - 1)); // and its last
    // The comma or point after each point: adding one above a point carries through the bytes that
    // are neither and stops at the next one that is.
    const std::uint64_t afterPoints = (~(points | commas) + (points << 1)) & (points | commas);
    return (commas & (starts | ends)) == 0 &&         // no empty number
           (signs & ~starts) == 0 &&                  // a minus sign only in front
           (afterPoints & points) == 0 &&             // at most one point in a number
           ((points | signs) & starts & ends) == 0 && // no number that is "." or "-"
           (signs & ((points & ends) >> 1)) == 0 &&   // nor "-."
           !HasRunOfMoreThan32(~commas & all);        // none longer than 32 characters
}

// The numbers checked all at once, then cut at the commas.
bool SplitByMasks(std::string_view text, RecordLine& record) {
    NumberBytes bytes{};
    if (!SortBytes(text, bytes) || !AreWellFormed(bytes, text.size()))
        return false;
    std::size_t start = 0;
    for (std::uint64_t rest = bytes.commas;; rest &= rest - 1) {
        const std::size_t end = rest != 0 ? static_cast<std::size_t>(std::countr_zero(rest)) : text.size();
        if (record.count == record.fields.size())
            return false;
        record.fields[record.count++] = std::string_view(text.data() + start, end - start);
        if (rest == 0)
            return record.count >= kFewestFields;
        start = end + 1;
    }
}

} // namespace

bool SplitPlainNumbersByCharacters(std::string_view text, RecordLine& record) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto skipDigits = [&p, end] {
        const char* const first = p;
        while (p < end && IsDigit(*p))
            ++p;
        return p != first;
    };
    for (;;) {
        // -12.50: a sign, digits, a point and digits, all but one digit left out as may be.
        const char* const start = p;
        if (p < end && *p == '-')
            ++p;
        bool digits = skipDigits();
        if (p < end && *p == '.') {
            ++p;
            digits = skipDigits() || digits;
        }
        const auto length = static_cast<std::size_t>(p - start);
        if (!digits || length > kLongestNumber || record.count == record.fields.size())
            return false;
        record.fields[record.count++] = std::string_view(start, length);
        if (p == end)
            return record.count >= kFewestFields;
        if (*p++ != ',')
            return false;
    }
}

bool SplitPlainNumbers(std::string_view text, RecordLine& record) {
    if constexpr (std::endian::native == std::endian::little) {
        if (text.size() >= kWord && text.size() <= kMostMasked)
            return SplitByMasks(text, record);
    }
    return SplitPlainNumbersByCharacters(text, record);
}

} // namespace tessaly
