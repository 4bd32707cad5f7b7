// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/schedule.h"

#include <charconv>
#include <cstdio>

namespace tessaly {

namespace {

// The number a run of one or two digits spells; nullopt for anything else.
std::optional<int> TwoDigitNumber(std::string_view digits, bool exactlyTwo) {
    // Digits only, so signs and blanks are refused before from_chars; exactlyTwo demands "05"
    // rather than "5" and is used for minutes.
    if (digits.empty() || digits.size() > 2 || (exactlyTwo && digits.size() != 2) ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

} // namespace

std::optional<std::chrono::minutes> ParseTimeOfDay(std::string_view text, std::string* error) {
    const std::size_t colon = text.find(':');
    // Everything after the first colon is the minutes, so "12:30:00" fails on a five-character
    // minute field, while "9:30" gives 9 h 30 min, 570 minutes.
    const auto hours =
        colon == std::string_view::npos ? std::nullopt : TwoDigitNumber(text.substr(0, colon), false);
    const auto minutes =
        colon == std::string_view::npos ? std::nullopt : TwoDigitNumber(text.substr(colon + 1), true);
    if (hours && minutes && *hours < 24 && *minutes < 60)
        return std::chrono::hours(*hours) + std::chrono::minutes(*minutes);
    // error may be nullptr when the caller wants no message.
    if (error != nullptr)
        *error = "the time of day is written HH:MM, from 00:00 to 23:59, not \"" + std::string(text) + "\"";
    return std::nullopt;
}

std::optional<std::chrono::minutes> ReadTypedTimeOfDay(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    // Only blanks are trimmed, not tabs; an all-blank text was turned away above.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // The first of ':', '.' or 'h' splits hours from minutes: "18h05" gives 18 and 5, while "6.5"
    // fails because minutes need two digits.
    const std::size_t separator = text.find_first_of(":.h");
    std::optional<int> hours;
    std::optional<int> minutes;
    if (separator != std::string_view::npos) {
        hours = TwoDigitNumber(text.substr(0, separator), false);
        minutes = TwoDigitNumber(text.substr(separator + 1), true);
    } else if (text.size() <= 2) {
        hours = TwoDigitNumber(text, false);
        minutes = 0;
    } else if (text.size() <= 4) {
        hours = TwoDigitNumber(text.substr(0, text.size() - 2), false);
        minutes = TwoDigitNumber(text.substr(text.size() - 2), true);
    }
    if (hours && minutes && *hours < 24 && *minutes < 60)
        return std::chrono::hours(*hours) + std::chrono::minutes(*minutes);
    return std::nullopt;
}

std::string TimeOfDayText(std::chrono::minutes timeOfDay) {
    const auto minutes = static_cast<int>(timeOfDay.count());
    char text[8];
    // The hour wraps at 24: 1085 minutes prints "18:05", 1445 prints "00:05".
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
    return text;
}

} // namespace tessaly
