// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchlibrary.h"

#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>

namespace tessaly::bench {

namespace {

// The stored dates of `count` weekdays ending on the last weekday before 2026-12-12.
std::vector<std::string> Weekdays(int count) {
    std::vector<std::string> dates;
    dates.reserve(static_cast<std::size_t>(count));
    // Walks back a day at a time, keeping weekdays only, until `count` dates are held.
    for (std::chrono::year_month_day date = std::chrono::year(2026) / 12 / 11;
         static_cast<int>(dates.size()) < count; date = PreviousDay(date)) {
        if (!IsWeekend(date))
            dates.push_back(StoredText(date));
    }
    // The dates are collected newest first, so reversing them puts them oldest first, the order
    // the records are written in.
    std::reverse(dates.begin(), dates.end());
    return dates;
}

void AppendPrice(std::string& text, double price) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, price, std::chars_format::fixed, 2).ptr;
    text.append(buffer, end);
}

std::string SecurityText(const std::vector<std::string>& dates, std::mt19937& random) {
    std::string text(kSecurityFileHeader);
    text.reserve(dates.size() * 56);
    std::normal_distribution<double> step(0.0, 0.015);
    std::uniform_int_distribution<int> volume(1000, 5000000);
    // The walk starts between 5.00 and 204.99: random() % 20000 gives 0 to 19999, which is then
    // divided by 100.
    double close = 5.0 + static_cast<double>(random() % 20000) / 100.0;
    for (const std::string& date : dates) {
        const double open = close;
        // Each day opens at the last close and moves by a normal step with a 1.5 % spread, never
        // falling below 0.5.
        close = std::max(0.5, open * (1.0 + step(random)));
        // Every record is preceded by CRLF, so the text has no line break after its last record.
        text += "\r\n";
        text += date;
        // High is the higher of open and close plus 1 %, and low is the lower of the two less 1 %.
        for (const double price : {open, std::max(open, close) * 1.01, std::min(open, close) * 0.99, close}) {
            text += ',';
            AppendPrice(text, price);
        }
        text += ',';
        text += std::to_string(volume(random));
        text += ',';
        AppendPrice(text, close);
    }
    return text;
}

} // namespace

BenchLibrary GenerateLibrary(const std::filesystem::path& folder, int securities, int records,
                             std::uint32_t seed) {
    BenchLibrary library;
    library.folder = folder;
    std::filesystem::create_directories(folder);
    const std::vector<std::string> dates = Weekdays(records);
    // One generator feeds every security in turn, so a file's walk depends on the seed and on all
    // the files made before it.
    std::mt19937 random(seed);
    for (int i = 0; i < securities; ++i) {
        char symbol[16];
        // Symbols are S plus five zero-padded digits, so 42 gives S00042.
        std::snprintf(symbol, sizeof symbol, "S%05d", i);
        const std::string text = SecurityText(dates, random);
        std::ofstream(folder / (std::string(symbol) + ".csv"), std::ios::binary) << text;
        library.symbols.emplace_back(symbol);
        library.bytes += text.size();
    }
    return library;
}

} // namespace tessaly::bench
