// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/numbers.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tessaly {

namespace {

// A plain ASCII test, independent of the locale.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The same six characters as isspace in the C locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the numeric prefix of text starting at `start`, 0 when there is none.
std::size_t NumericPrefixLength(std::string_view text, std::size_t start) {
    // Accepts an optional sign, digits, and an optional point with digits, but needs at least one
    // digit overall. For example, ".5" gives 2, "5." gives 2, while "." and "-" give 0.
    std::size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        std::size_t fraction = 0;
        while (j < text.size() && IsDigit(text[j])) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    // The exponent counts only when a digit follows. For example, "2e+" gives length 1 and "2e3"
    // gives 3.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - start;
}

std::size_t SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

} // namespace

// Skips leading blanks and reads the longest numeric prefix; text with no number gives 0.
double ReadDecimal(std::string_view text) {
    const std::size_t start = SkipBlanks(text);
    const std::size_t length = NumericPrefixLength(text, start);
    if (length == 0)
        return 0.0;
    std::string_view number = text.substr(start, length);
    // from_chars rejects a leading plus sign, so it is stripped first.
    if (number.front() == '+')
        number.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; the prefix rule of strtod gives +-HUGE_VAL or 0.
        std::string copy(number);
        return std::strtod(copy.c_str(), nullptr);
    }
    return value;
}

// Reads the leading digits after blanks and an optional sign, stopping at the first non-digit; no
// digits gives 0. Overflow saturates to the int64 limit of the sign.
std::int64_t ReadInteger(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // Checks before multiplying. For example, at value 922337203685477580 the digit 8 gives
        // (limit-8)/10 = 922337203685477579, which is below value, so it saturates; the digit 7
        // still fits and gives exactly the limit.
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : limit;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool StartsWithNumber(std::string_view text) {
    // Uses the same prefix rule as ReadDecimal, so this is true exactly when ReadDecimal would
    // find digits.
    return NumericPrefixLength(text, SkipBlanks(text)) > 0;
}

std::string FormatInteger(std::int64_t value) {
    // 24 bytes hold any int64, which needs at most 20 characters including the sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string GroupedInteger(std::int64_t value) {
    std::string digits = FormatInteger(value);
    const std::size_t sign = digits.front() == '-' ? 1 : 0;
    // Commas go in from the right every three digits and stop before the sign. For example,
    // -1234567 becomes "-1,234,567", and 123 gets none.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > static_cast<std::ptrdiff_t>(sign);
         at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

std::string FormatPrice(double value) {
    char buffer[64];
    // snprintf returns the full length the text needs. A result that does not fit, such as a very
    // large value, is written again into a buffer of that size, and a negative return gives
    // "0.00".
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", value);
    if (length < 0)
        return "0.00";
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    // One extra byte holds the terminating null that snprintf writes; the resize drops it.
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), "%.2f", value);
    large.resize(static_cast<std::size_t>(length));
    return large;
}

} // namespace tessaly
